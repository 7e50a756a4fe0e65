/*
 * Keeps one row height for every CardIndexCell in a function-local static and lays out the
 * inherited tile with a 13-point title. Each cell reads the height once, in its constructor, to
 * size its tile.
 */
#include "app/CardIndexCell.h"

namespace zembu {

namespace {

CGFloat& heightStorage() {
    // Initialised to 90 on first use. Every getter and setter shares this one value.
    static CGFloat height = 90;
    return height;
}

} // namespace

CGFloat CardIndexCell::height() { return heightStorage(); }

void CardIndexCell::setHeight(CGFloat height) { heightStorage() = height; }

std::shared_ptr<CardIndexCell> CardIndexCell::create(UITableViewCellStyle style,
                                                     std::optional<std::string> reuseIdentifier) {
    return std::shared_ptr<CardIndexCell>(new CardIndexCell(style, std::move(reuseIdentifier)));
}

void CardIndexCell::initWithCoder() { fatalInitCoderNotImplemented(); }

CardIndexCell::CardIndexCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : TileCell(style, std::move(reuseIdentifier), 13) {
    wrapView()->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.centerX.equalTo(*this);
        layout.top.equalTo(*this);
        // Read at construction only. At the default of 90, the tile is 75 high and a 15-point gap
        // stays under it.
        layout.height.equalTo(height() - 15);
        // The tile is 40 points narrower than the cell and centred, leaving 20 points on each
        // side.
        layout.width.equalTo(widthAnchor()).offset(-40);
    });
}

} // namespace zembu
