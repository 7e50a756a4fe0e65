#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zembu {

// The social platforms whose services the home tab groups into pages.
enum class CardPlatform : std::int64_t {
    QQ = 100,
    KuaiShou = 200,
    YingKe = 300,
    Other = 400,
};

inline constexpr std::array AllCardPlatforms{CardPlatform::QQ, CardPlatform::KuaiShou, CardPlatform::YingKe,
                                             CardPlatform::Other};

std::optional<CardPlatform> cardPlatformWithRawValue(std::int64_t rawValue);
constexpr std::int64_t rawValue(CardPlatform platform) {
    return static_cast<std::int64_t>(platform);
}
std::string title(CardPlatform platform);
// The position in declaration order (QQ 0 ... Other 3).
std::size_t hashValue(CardPlatform platform);

} // namespace zembu

template <> struct std::hash<zembu::CardPlatform> {
    std::size_t operator()(zembu::CardPlatform platform) const noexcept { return zembu::hashValue(platform); }
};
