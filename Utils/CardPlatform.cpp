/*
 * Converts card platforms to and from their raw values and gives each one a display title.
 */
#include "Utils/CardPlatform.h"

namespace zembu {

std::optional<CardPlatform> cardPlatformWithRawValue(std::int64_t rawValue) {
    // A linear search over the four platforms; any other value, such as 150, gives nullopt.
    for (auto platform : AllCardPlatforms)
        if (zembu::rawValue(platform) == rawValue)
            return platform;
    return std::nullopt;
}

std::string title(CardPlatform platform) {
    switch (platform) {
    case CardPlatform::QQ:
        return "QQ业务";
    case CardPlatform::KuaiShou:
        return "快手业务";
    case CardPlatform::YingKe:
        return "映客业务";
    case CardPlatform::Other:
        return "其他业务";
    }
    // Reached only for values outside the four enumerators.
    return "";
}

std::size_t hashValue(CardPlatform platform) {
    // Maps the hundreds to a zero-based position: 300 becomes 2.
    return std::size_t(rawValue(platform) / 100 - 1);
}

} // namespace zembu
