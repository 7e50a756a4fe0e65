/*
 * Makes a radio option in two steps. The constructor only stores the title. Then setUp runs, once
 * a shared_ptr owns the object, and adds the tap recogniser, the radio image and the label. A tap
 * reaches click through the selector table's "click:" entry. It selects the option and then runs
 * the owner's block.
 */
#include "app/controls/ZSwitchCell.h"

#include "platform/uikit/UIGestureRecognizer.h"

namespace zembu {

namespace {
constexpr char OffImage[] = "purchase_switch_off.png";
constexpr char OnImage[] = "purchase_switch_on.png";
} // namespace

std::shared_ptr<ZSwitchCell> ZSwitchCell::create(std::string title) {
    auto cell = std::shared_ptr<ZSwitchCell>(new ZSwitchCell(std::move(title)));
    cell->setUp();
    return cell;
}

void ZSwitchCell::initWithFrame(const CGRect&) { fatalUnimplementedInitializer("ZSwitchCell", "init(frame:)"); }

void ZSwitchCell::initWithCoder() { fatalInitCoderNotImplemented(); }

ZSwitchCell::ZSwitchCell(std::string title) : UIView(CGRect{}), m_title(std::move(title)) {}

const SelectorTable& ZSwitchCell::selectorTable() const {
    // Built once as a function-local static and shared by all options; it adds only "click:" on
    // top of UIView's table.
    static const SelectorTable table(&UIView::selectorTable(), {{"click:", SelectorTable::method(&ZSwitchCell::click)}});
    return table;
}

// The recogniser targets the option itself, which needs the option shared first.
void ZSwitchCell::setUp() {
    addGestureRecognizer(UITapGestureRecognizer::create(shared_from_this(), "click:"));

    m_selectView = UIImageView::create(UIImage::imageNamed(OffImage));
    addSubview(m_selectView);
    m_selectView->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.size.equalTo(CGSize{15, 15});
        layout.left.equalTo(*this);
        layout.centerY.equalTo(*this);
    });

    m_textLabel = UILabel::create();
    m_textLabel->setTextAlignment(NSTextAlignment::Left);
    m_textLabel->setTextColor(UIColor::whiteColor());
    m_textLabel->setFont(UIFont::fontWithName("Avenir-Book", 14));
    m_textLabel->setText(m_title);
    addSubview(m_textLabel);
    m_textLabel->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.height.equalTo(20);
        // The label starts 10 points right of the 15-point image, so the text begins 25 points
        // from the option's left edge.
        layout.left.equalTo(m_selectView->rightAnchor()).offset(10);
        layout.right.equalTo(*this);
        layout.centerY.equalTo(*this);
    });
}

void ZSwitchCell::setSelected(bool selected) {
    m_selected = selected;
    m_selectView->setImage(UIImage::imageNamed(selected ? OnImage : OffImage));
}

void ZSwitchCell::click(const Id&) {
    // An option that is already selected changes no image and calls no block, so repeated taps
    // never reach the owner twice.
    if (m_selected)
        return;
    setSelected(true);
    if (m_clickBlock) {
        // Keeps the option alive while the block runs, even if the block drops the owner's last
        // reference to it.
        auto keepAlive = shared_from_this();
        auto block = m_clickBlock; // the owner may replace the block from inside it
        block();
    }
}

} // namespace zembu
