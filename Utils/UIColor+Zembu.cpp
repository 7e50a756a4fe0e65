/*
 * Turns 0-255 components, packed 24-bit numbers and hex texts into UIColors; the last two go
 * through UIColorWithRGB.
 */
#include "Utils/UIColor+Zembu.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace zembu {

UIColor UIColorWithRGB(std::int64_t red, std::int64_t green, std::int64_t blue) {
    return {double(red) / 255.0, double(green) / 255.0, double(blue) / 255.0, 1.0};
}

// Each byte is shifted down and masked: 0x1d1d26 gives 29, 29 and 38.
UIColor UIColorFromHex(std::int64_t hex) { return UIColorWithRGB((hex >> 16) & 0xff, (hex >> 8) & 0xff, hex & 0xff); }

std::optional<UIColor> UIColorFromHexString(std::string_view text, float alpha) {
    // Only one leading "#" is dropped; a second one makes the text invalid.
    if (text.starts_with('#'))
        text.remove_prefix(1);
    bool allHex = std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    if (!allHex || (text.size() != 3 && text.size() != 6))
        return std::nullopt;
    std::string digits;
    // The short form doubles each digit: "f0a" becomes "ff00aa", which gives 255, 0 and 170.
    if (text.size() == 3) {
        for (char c : text)
            digits += std::string(2, c);
    } else {
        digits = text;
    }
    // stoi cannot fail here, because every pair is two hex digits checked above.
    auto pair = [&digits](std::size_t at) { return std::int64_t(std::stoi(digits.substr(at, 2), nullptr, 16)); };
    UIColor colour = UIColorWithRGB(pair(0), pair(2), pair(4));
    return colour.colorWithAlphaComponent(double(alpha));
}

} // namespace zembu
