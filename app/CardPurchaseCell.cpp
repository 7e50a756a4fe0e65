#include "app/CardPurchaseCell.h"

namespace zembu {

std::shared_ptr<CardPurchaseCell> CardPurchaseCell::create(UITableViewCellStyle style,
                                                           std::optional<std::string> reuseIdentifier) {
    return std::shared_ptr<CardPurchaseCell>(new CardPurchaseCell(style, std::move(reuseIdentifier)));
}

void CardPurchaseCell::initWithCoder() { fatalInitCoderNotImplemented(); }

CardPurchaseCell::CardPurchaseCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
    setBackgroundColor(UIColor::clearColor());
    setSelectionStyle(UITableViewCellSelectionStyle::None);

    // Tile and title sit on the cell itself, not in its content view.
    m_wrapView = UIView::create();
    m_wrapView->setBackgroundColor(UIColor::whiteColor());
    m_wrapView->setAlpha(0.1);
    addSubview(m_wrapView);
    m_wrapView->makeConstraints([&](ConstraintMaker& make) {
        make.center.equalTo(*this);
        make.height.equalTo(48);
        make.width.equalTo(widthAnchor()).offset(-40);
    });

    m_titleLabel = UILabel::create();
    m_titleLabel->setTextAlignment(NSTextAlignment::Center);
    m_titleLabel->setFont(UIFont::fontWithName("Avenir-Book", 14));
    m_titleLabel->setTextColor(UIColor::whiteColor());
    addSubview(m_titleLabel);
    m_titleLabel->makeConstraints([&](ConstraintMaker& make) { make.edges.equalTo(m_wrapView); });
}

void CardPurchaseCell::setHighlighted(bool highlighted, bool) {
    m_wrapView->setAlpha(highlighted ? 0.3 : 0.1);
}

} // namespace zembu
