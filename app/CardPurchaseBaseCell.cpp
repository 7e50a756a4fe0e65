/*
 * Builds the parts every purchase-form row shares: an icon, a 12-point white title and a one-point
 * separator at the bottom edge. Subclasses place their control through `layoutControlColumn`,
 * under the title and on the title's left edge. The picker answers return fixed values for a 7-row
 * quantity list.
 */
#include "app/CardPurchaseBaseCell.h"

namespace zembu {

namespace {
// Shared by the title and the control column, so a row's control lines up under the left edge of
// its title.
constexpr CGFloat ControlColumnLeft = 75;
} // namespace

void CardPurchaseBaseCell::initWithCoder() { fatalInitCoderNotImplemented(); }

CardPurchaseBaseCell::CardPurchaseBaseCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier)) {
    // Clear, so the table's background image shows through each row.
    setBackgroundColor(UIColor::clearColor());
    auto& content = *contentView();

    m_imgView = UIImageView::create();
    // Aspect fit keeps the icon's proportions inside its 25-point square.
    m_imgView->setContentMode(UIViewContentMode::ScaleAspectFit);
    content.addSubview(m_imgView);
    m_imgView->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.left.equalTo(content).offset(25);
        layout.top.equalTo(content).offset(20);
        layout.size.equalTo(CGSize{25, 25});
    });

    m_titleLabel = UILabel::create();
    m_titleLabel->setFont(UIFont::fontWithName("Avenir-Book", 12));
    m_titleLabel->setTextColor(UIColor::whiteColor());
    content.addSubview(m_titleLabel);
    m_titleLabel->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.left.equalTo(content).offset(ControlColumnLeft);
        layout.right.equalTo(content);
        layout.top.equalTo(content).offset(20);
        // The height equals the font size, so the title takes exactly one 12-point line.
        layout.height.equalTo(12);
    });

    // The separator is stretched across the full width at a height of one point, so its image is
    // scaled to fit.
    auto separator = UIImageView::create(UIImage::imageNamed("purchase_line.png"));
    content.addSubview(separator);
    separator->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.left.equalTo(content);
        layout.right.equalTo(content);
        layout.bottom.equalTo(content);
        layout.height.equalTo(1);
    });
}

// `m_titleLabel` exists by the time a subclass calls this, because the base constructor runs
// before the subclass constructor.
void CardPurchaseBaseCell::layoutControlColumn(LayoutConstraintBuilder& layout) const {
    layout.left.equalTo(*contentView()).offset(ControlColumnLeft);
    layout.right.equalTo(*contentView());
    // The title ends at 20 + 12 = 32 points, so the control starts at 42 points from the top of
    // the row.
    layout.top.equalTo(m_titleLabel->bottomAnchor()).offset(10);
}

NSAttributedString CardPurchaseBaseCell::pickerView_attributedTitleForRow_forComponent(int row, int) const {
    static constexpr const char* Titles[] = {"500", "1000", "2000", "4000", "6000", "8000", "10000"};
    // Negative or too-large rows fall back to row 0's title, so a row index never reads outside
    // the 7-entry array.
    const char* title = row >= 0 && row < 7 ? Titles[row] : Titles[0];
    return NSAttributedString(title, NSAttributes{.font = {}, .foregroundColor = UIColor::whiteColor()});
}

} // namespace zembu
