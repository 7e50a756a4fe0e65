#pragma once

#include "Utils/CardType.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zembu {

// The sellable products: a fixed count of one service at a fixed price in whole yuan. The raw
// value is the store's product identifier and the order's "product_id".
enum class CardProductId {
    QQQuan,
    QQQuanRate,
    QQZan1000,
    QQZan4000,
    QQZan8000,
    QQShuo2000,
    QQShuo5000,
    QQShuo10000,
    QQZhuye2000,
    QQZhuye5000,
    QQZhuye10000,
    QQRenqi2000,
    QQRenqi5000,
    QQRenqi10000,
};

inline constexpr std::array AllCardProductIds{
    CardProductId::QQQuan,      CardProductId::QQQuanRate,   CardProductId::QQZan1000,
    CardProductId::QQZan4000,   CardProductId::QQZan8000,    CardProductId::QQShuo2000,
    CardProductId::QQShuo5000,  CardProductId::QQShuo10000,  CardProductId::QQZhuye2000,
    CardProductId::QQZhuye5000, CardProductId::QQZhuye10000, CardProductId::QQRenqi2000,
    CardProductId::QQRenqi5000, CardProductId::QQRenqi10000};

// Exact, case-sensitive comparison with the 14 raw values.
std::optional<CardProductId> cardProductIdWithRawValue(std::string_view rawValue);
std::string_view rawValue(CardProductId product);
std::int64_t count(CardProductId product);
std::int64_t price(CardProductId product); // yuan
CardType cardType(CardProductId product);
// The line of the purchase form and of the payment services' order title, such as
// "4000名片赞 (¥12)" (U+00A5, ASCII space and parentheses).
std::string title(CardProductId product);

} // namespace zembu
