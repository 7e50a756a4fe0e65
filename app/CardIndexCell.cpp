#include "app/CardIndexCell.h"

namespace zembu {

std::shared_ptr<CardIndexCell> CardIndexCell::create(UITableViewCellStyle style,
                                                     std::optional<std::string> reuseIdentifier) {
    return std::shared_ptr<CardIndexCell>(new CardIndexCell(style, std::move(reuseIdentifier)));
}

void CardIndexCell::initWithCoder() { fatalInitCoderNotImplemented(); }

CardIndexCell::CardIndexCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
    setBackgroundColor(UIColor::clearColor());
    setSelectionStyle(UITableViewCellSelectionStyle::None);

    // Tile and title sit on the cell itself, not in its content view.
    m_wrapView = UIView::create();
    m_wrapView->setBackgroundColor(UIColor::whiteColor());
    m_wrapView->setAlpha(0.1);
    addSubview(m_wrapView);
    m_wrapView->makeConstraints([&](ConstraintMaker& make) {
        make.centerX.equalTo(*this);
        make.top.equalTo(*this);
        make.height.equalTo(getHeight() - 15);
        make.width.equalTo(widthAnchor()).offset(-40);
    });

    m_titleLabel = UILabel::create();
    m_titleLabel->setTextAlignment(NSTextAlignment::Center);
    m_titleLabel->setFont(UIFont::fontWithName("Avenir-Book", 13));
    m_titleLabel->setTextColor(UIColor::whiteColor());
    addSubview(m_titleLabel);
    m_titleLabel->makeConstraints([&](ConstraintMaker& make) { make.edges.equalTo(m_wrapView); });
}

void CardIndexCell::setHighlighted(bool highlighted, bool) {
    m_wrapView->setAlpha(highlighted ? 0.3 : 0.1);
}

} // namespace zembu
