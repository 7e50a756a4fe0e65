/*
 * Builds the payment row. The constructor creates the payment-method switch and pins it in the
 * base cell's control column at a height of 16 points. create is the only way to make the row.
 */
#include "app/CardPurchaseSwitchCell.h"

namespace zembu {

std::shared_ptr<CardPurchaseSwitchCell> CardPurchaseSwitchCell::create() {
    return std::shared_ptr<CardPurchaseSwitchCell>(new CardPurchaseSwitchCell);
}

CardPurchaseSwitchCell::CardPurchaseSwitchCell() : CardPurchaseBaseCell(UITableViewCellStyle::Default, std::nullopt) {
    m_purchaseSwitch = PurchaseSwitch::create();
    contentView()->addSubview(m_purchaseSwitch);
    m_purchaseSwitch->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layoutControlColumn(layout);
        layout.height.equalTo(16);
    });
}

} // namespace zembu
