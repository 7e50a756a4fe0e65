/*
 * Builds the tile and its title once, in the constructor, and changes only the tile's alpha on
 * highlight. The title is pinned edge to edge to the tile, so it follows wherever a subclass
 * places the tile.
 */
#include "app/TileCell.h"

namespace zembu {

TileCell::TileCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier, CGFloat fontSize)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
    setBackgroundColor(UIColor::clearColor());
    setSelectionStyle(UITableViewCellSelectionStyle::None);

    m_wrapView = UIView::create();
    m_wrapView->setBackgroundColor(UIColor::whiteColor());
    m_wrapView->setAlpha(0.1);
    addSubview(m_wrapView);

    m_titleLabel = UILabel::create();
    m_titleLabel->setTextAlignment(NSTextAlignment::Center);
    m_titleLabel->setFont(UIFont::fontWithName("Avenir-Book", fontSize));
    m_titleLabel->setTextColor(UIColor::whiteColor());
    addSubview(m_titleLabel);
    m_titleLabel->layoutConstraints(
        [&](LayoutConstraintBuilder& layout) { layout.edges.equalTo(m_wrapView); });
}

// The animated flag is ignored and the base class is not called, so only the tile's alpha changes
// when a row is touched.
void TileCell::setHighlighted(bool highlighted, bool) {
    m_wrapView->setAlpha(highlighted ? 0.3 : 0.1);
}

} // namespace zembu
