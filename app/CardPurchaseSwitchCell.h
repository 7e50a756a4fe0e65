#pragma once

#include "app/CardPurchaseBaseCell.h"
#include "app/PurchaseSwitch.h"

namespace zembu {

// The payment row: the payment-method switch, 16 points high in the control column.
class CardPurchaseSwitchCell : public CardPurchaseBaseCell {
public:
    // The plain init: the default style, no reuse identifier.
    static std::shared_ptr<CardPurchaseSwitchCell> create();

    std::string className() const override { return "CardPurchaseSwitchCell"; }

    const std::shared_ptr<PurchaseSwitch>& purchaseSwitch() const { return m_purchaseSwitch; }

private:
    CardPurchaseSwitchCell();

    std::shared_ptr<PurchaseSwitch> m_purchaseSwitch;
};

} // namespace zembu
