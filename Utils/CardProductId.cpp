/*
 * Answers every product query from one table row per product, indexed by the enum's underlying
 * value, so the table and the enum must list products in the same order. Lookup by raw value scans
 * the same rows. `title` composes the display line from the count, price and card type.
 */
#include "Utils/CardProductId.h"

namespace zembu {

namespace {

// One row: the store identifier, the units of service, the price in yuan and the service type.
struct Product {
    std::string_view rawValue;
    std::int64_t count;
    std::int64_t price;
    CardType cardType;
};

// In declaration order of CardProductId.
constexpr Product Products[] = {
    {"qqzan", 99, 6, CardType::QQQuan},           {"rate", 99, 0, CardType::QQQuan},
    {"1000zan", 1000, 6, CardType::QQZan},        {"4000zan", 4000, 12, CardType::QQZan},
    {"8000zan", 8000, 18, CardType::QQZan},       {"2000shuoshuo", 2000, 6, CardType::QQShuo},
    {"5000shuoshuo", 5000, 12, CardType::QQShuo}, {"10000shuoshuo", 10000, 18, CardType::QQShuo},
    {"2000zhuye", 2000, 6, CardType::QQZhuye},    {"5000zhuye", 5000, 12, CardType::QQZhuye},
    {"10000zhuye", 10000, 18, CardType::QQZhuye}, {"2000renqi", 2000, 6, CardType::QQRenqi},
    {"5000renqi", 5000, 12, CardType::QQRenqi},   {"10000renqi", 10000, 18, CardType::QQRenqi},
};
// Checks only the count; the rows must still follow the enum's order.
static_assert(std::size(Products) == AllCardProductIds.size());

const Product& productOf(CardProductId product) {
    // There is no bounds check here; the enum's values run from 0 to 13, matching the 14 rows.
    return Products[static_cast<std::size_t>(product)];
}

} // namespace

std::optional<CardProductId> cardProductIdWithRawValue(std::string_view rawValue) {
    // Returns the first match, and nullopt for any unknown string.
    for (auto product : AllCardProductIds)
        if (productOf(product).rawValue == rawValue)
            return product;
    return std::nullopt;
}

std::string_view rawValue(CardProductId product) {
    return productOf(product).rawValue;
}

std::int64_t count(CardProductId product) {
    return productOf(product).count;
}

std::int64_t price(CardProductId product) {
    return productOf(product).price;
}

CardType cardType(CardProductId product) {
    return productOf(product).cardType;
}

std::string title(CardProductId product) {
    // Example: QQZhuye5000 gives "5000主页赞 (¥12)", built from the table's count and price.
    auto counted = [product](const char* service) {
        return std::to_string(count(product)) + service + " (\u00A5" + std::to_string(price(product)) + ")";
    };
    switch (cardType(product)) {
    case CardType::QQQuan:
        // The two all-in products have fixed lines; the rate variant's table price is 0.
        return product == CardProductId::QQQuanRate ? "圈圈赞全部99+ (五星好评领取)"
                                                    : "圈圈赞全部99+ (\u00A56)";
    case CardType::QQZan:
        return counted("名片赞");
    case CardType::QQShuo:
        return counted("说说赞");
    case CardType::QQZhuye:
        return counted("主页赞");
    case CardType::QQRenqi:
        return counted("空间人气");
    default:
        // Reached for card types that have no line of their own.
        return "";
    }
}

} // namespace zembu
