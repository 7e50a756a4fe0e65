/*
 * Holds the one shared screen mode and parses mode text such as "375x667@2".
 */
#include "platform/uikit/UIScreen.h"

#include <charconv>

namespace zembu {

UIScreen& UIScreen::mainScreen() {
    static UIScreen screen;
    return screen;
}

std::optional<UIScreen::Mode> UIScreen::parseMode(std::string_view text) {
    auto cross = text.find('x');
    auto at = text.find('@');
    // The 'x' must come before the '@': "414x736@3" splits into "414", "736" and "3", while
    // "2@375x667" is refused.
    if (cross == std::string_view::npos || at == std::string_view::npos || at < cross)
        return std::nullopt;
    auto number = [](std::string_view part) -> std::optional<double> {
        double value = 0;
        auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // Refuses trailing text ("375px"), zero, negatives, NaN (which fails value > 0) and
        // anything above 100000.
        if (error != std::errc() || end != part.data() + part.size() || !(value > 0) || value > 100000)
            return std::nullopt;
        return value;
    };
    auto width = number(text.substr(0, cross));
    auto height = number(text.substr(cross + 1, at - cross - 1));
    auto scale = number(text.substr(at + 1));
    if (!width || !height || !scale)
        return std::nullopt;
    return Mode{{*width, *height}, *scale};
}

} // namespace zembu
