#include "app/CardPurchaseBaseCell.h"

namespace zembu {

namespace {
constexpr CGFloat ControlColumnLeft = 75;
} // namespace

void CardPurchaseBaseCell::initWithCoder() { fatalInitCoderNotImplemented(); }

CardPurchaseBaseCell::CardPurchaseBaseCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
    setBackgroundColor(UIColor::clearColor());
    auto& content = *contentView();

    m_imgView = UIImageView::create();
    m_imgView->setContentMode(UIViewContentMode::ScaleAspectFit);
    content.addSubview(m_imgView);
    m_imgView->makeConstraints([&](ConstraintMaker& make) {
        make.left.equalTo(content).offset(25);
        make.top.equalTo(content).offset(20);
        make.size.equalTo(CGSize{25, 25});
    });

    m_titleLabel = UILabel::create();
    m_titleLabel->setFont(UIFont::fontWithName("Avenir-Book", 12));
    m_titleLabel->setTextColor(UIColor::whiteColor());
    content.addSubview(m_titleLabel);
    m_titleLabel->makeConstraints([&](ConstraintMaker& make) {
        make.left.equalTo(content).offset(ControlColumnLeft);
        make.right.equalTo(content);
        make.top.equalTo(content).offset(20);
        make.height.equalTo(12);
    });

    auto separator = UIImageView::create(UIImage::imageNamed("purchase_line.png"));
    content.addSubview(separator);
    separator->makeConstraints([&](ConstraintMaker& make) {
        make.left.equalTo(content);
        make.right.equalTo(content);
        make.bottom.equalTo(content);
        make.height.equalTo(1);
    });
}

void CardPurchaseBaseCell::makeControlColumnConstraints(ConstraintMaker& make) const {
    make.left.equalTo(*contentView()).offset(ControlColumnLeft);
    make.right.equalTo(*contentView());
    make.top.equalTo(m_titleLabel->bottomAnchor()).offset(10);
}

NSAttributedString CardPurchaseBaseCell::pickerView_attributedTitleForRow_forComponent(int row, int) const {
    static constexpr const char* Titles[] = {"500", "1000", "2000", "4000", "6000", "8000", "10000"};
    const char* title = row >= 0 && row < 7 ? Titles[row] : Titles[0];
    return NSAttributedString(title, NSAttributes{.font = {}, .foregroundColor = UIColor::whiteColor()});
}

} // namespace zembu
