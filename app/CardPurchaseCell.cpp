/*
 * Lays out the inherited tile of a purchase-panel row with a 14-point title. The tile is 48 high
 * and centred in the row. With the 60-point row height, that leaves 6 points above and below it.
 */
#include "app/CardPurchaseCell.h"

namespace zembu {

std::shared_ptr<CardPurchaseCell> CardPurchaseCell::create(UITableViewCellStyle style,
                                                           std::optional<std::string> reuseIdentifier) {
    return std::shared_ptr<CardPurchaseCell>(new CardPurchaseCell(style, std::move(reuseIdentifier)));
}

void CardPurchaseCell::initWithCoder() { fatalInitCoderNotImplemented(); }

CardPurchaseCell::CardPurchaseCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : TileCell(style, std::move(reuseIdentifier), 14) {
    wrapView()->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        // Centred on both axes: (60 - 48) / 2 = 6 points of margin above and below.
        layout.center.equalTo(*this);
        layout.height.equalTo(48);
        // The tile is 40 points narrower than the cell, so 20 points remain on each side.
        layout.width.equalTo(widthAnchor()).offset(-40);
    });
}

} // namespace zembu
