#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace zembu {

// The services. The raw value is the app server's "card_type" of an order and "type" of a record.
enum class CardType : std::int64_t {
    QQZan = 100,
    QQQuan = 200,
    QQRenqi = 300,
    QQShuo = 400,
    QQZhuye = 500,
    KuaiShouFen = 1100,
    KuaiShouLike = 1200,
    KuaiShouPlay = 1300,
    YingKeFen = 2100,
};

inline constexpr std::array AllCardTypes{
    CardType::QQZan,        CardType::QQQuan,       CardType::QQRenqi,
    CardType::QQShuo,       CardType::QQZhuye,      CardType::KuaiShouFen,
    CardType::KuaiShouLike, CardType::KuaiShouPlay, CardType::YingKeFen};

std::optional<CardType> cardTypeWithRawValue(std::int64_t rawValue);
constexpr std::int64_t rawValue(CardType type) {
    return static_cast<std::int64_t>(type);
}
// The title of QQQuan follows the free rate offer (RKEnv::showsRateForFree), read on every call.
std::string title(CardType type);

} // namespace zembu
