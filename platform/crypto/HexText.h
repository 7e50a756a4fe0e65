#pragma once

#include <string>
#include <string_view>

namespace zembu {

// Bytes as lower-case hex digits, two per byte.
inline std::string hexText(std::string_view bytes) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * bytes.size());
    for (unsigned char byte : bytes) {
        text += Digits[byte >> 4];
        text += Digits[byte & 0x0f];
    }
    return text;
}

} // namespace zembu
