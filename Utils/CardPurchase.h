#pragma once

#include "Utils/CardType.h"
#include "platform/foundation/NSObject.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zembu {

// An order record kept with the catalogue; nothing creates one. Its prices follow the QQZan
// tiers whatever the product.
class CardPurchase : public NSObject {
public:
    explicit CardPurchase(std::string productId);
    std::string className() const override { return "CardPurchase"; }

    std::optional<std::int64_t> nCount;
    std::optional<std::int64_t> nBalance; // yuan
    std::optional<CardType> cardType;
    std::optional<std::string> productId;
};

} // namespace zembu
