/*
 * Builds the grid's tile. The background is 10% white and turns 30% white while the cell is
 * selected. A 14-point white title spans the full width of the content view and is centred
 * vertically.
 */
#include "app/CardCollectionCell.h"

namespace zembu {

namespace {

// White at alpha 0.1 when unselected and 0.3 when selected, so a selected tile reads three times
// as bright over the same backdrop.
constexpr UIColor TileColor = UIColor::colorWithWhite(1.0, 0.1);
constexpr UIColor SelectedTileColor = UIColor::colorWithWhite(1.0, 0.3);

} // namespace

std::shared_ptr<CardCollectionCell> CardCollectionCell::create(const CGRect& frame) {
    return std::shared_ptr<CardCollectionCell>(new CardCollectionCell(frame));
}

void CardCollectionCell::initWithCoder() {
    fatalInitCoderNotImplemented();
}

CardCollectionCell::CardCollectionCell(const CGRect& frame) : UICollectionViewCell(frame) {
    setBackgroundColor(TileColor);
    titleLabel = UILabel::create();
    titleLabel->setTextColor(UIColor::whiteColor());
    titleLabel->setFont(UIFont::fontWithName("Avenir-Book", 14));
    // Placeholder only: the grid overwrites it with the service's title each time the cell is
    // filled.
    titleLabel->setText("QQ名片赞");
    titleLabel->setTextAlignment(NSTextAlignment::Center);
    contentView()->addSubview(titleLabel);
    titleLabel->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.left.equalTo(contentView());
        layout.right.equalTo(contentView());
        layout.centerY.equalTo(contentView());
        // The label's height matches its 14-point font, so one line fits without clipping.
        layout.height.equalTo(14);
    });
}

void CardCollectionCell::setSelected(bool selected) {
    // The base call comes first so the cell's selection state is recorded before the colour is
    // chosen from it.
    UICollectionViewCell::setSelected(selected);
    setBackgroundColor(selected ? SelectedTileColor : TileColor);
}

} // namespace zembu
