/*
 * Sets the count and balance from the product identifier. "4000zan" and "8000zan" get their own
 * values; every other identifier, known or not, gets 1000 and 6. The card type is always QQZan.
 */
#include "Utils/CardPurchase.h"

namespace zembu {

CardPurchase::CardPurchase(std::string productId)
    : cardType(CardType::QQZan), productId(std::move(productId)) {
    if (this->productId == "4000zan") {
        nCount = 4000;
        nBalance = 12;
    } else if (this->productId == "8000zan") {
        nCount = 8000;
        nBalance = 18;
    } else {
        nCount = 1000;
        nBalance = 6;
    }
}

} // namespace zembu
