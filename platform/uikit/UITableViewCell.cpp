/*
 * Builds one table row from a content view plus pieces made on demand: text labels, an accessory
 * at the right end, a grey selection background and a bottom separator line. Setters only create,
 * add or remove these subviews and request layout. layoutSubviews then frames them all from the
 * cell's bounds: it places the accessory first, and the content view and labels get the width to
 * its left. Highlight and selection share one background view, which shows while either flag is
 * set. The table drives the separator through a private setter.
 */
#include "platform/uikit/UITableViewCell.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/uikit/UIScreen.h"

#include <cairo.h>

namespace zembu {

namespace {

// The size a cell has until the table gives it a row's frame.
constexpr CGRect DefaultCellFrame{0, 0, 320, 44};
// Text starts this far from the left edge; the separator line too.
constexpr CGFloat Margin = 15;
// Between the content view and the accessory, and the accessory and the right edge.
constexpr CGFloat AccessoryGap = 10;
constexpr UIColor SelectedGrey{0.85, 0.85, 0.85, 1};
constexpr UIColor DetailGrey{0.56, 0.56, 0.58, 1};
constexpr UIColor ChevronGrey{199.0 / 255, 199.0 / 255, 204.0 / 255, 1};

// The grey chevron at the right end of a row that leads somewhere.
class DisclosureIndicator : public UIView {
public:
    static std::shared_ptr<DisclosureIndicator> create() {
        // layoutSubviews reads the accessory's own frame size, so this 8 by 13 frame is the
        // chevron's size.
        return std::shared_ptr<DisclosureIndicator>(new DisclosureIndicator({0, 0, 8, 13}));
    }
    std::string className() const override { return "UITableViewCellDisclosureIndicator"; }

protected:
    using UIView::UIView;

    // Save and restore leave the context's colour and line settings as they were. The 1.5 inset
    // keeps the 2-wide stroke inside the rect; in an 8 by 13 rect at the origin, the points are
    // (1.5, 1.5), (6.5, 6.5) and (1.5, 11.5).
    void drawLayerContent(GraphicsContext& context, const CGRect& rect) const override {
        cairo_t* cairo = context.cairo();
        cairo_save(cairo);
        cairo_set_source_rgba(cairo, ChevronGrey.red(), ChevronGrey.green(), ChevronGrey.blue(), ChevronGrey.alpha());
        cairo_set_line_width(cairo, 2);
        cairo_set_line_join(cairo, CAIRO_LINE_JOIN_MITER);
        cairo_move_to(cairo, rect.minX() + 1.5, rect.minY() + 1.5);
        cairo_line_to(cairo, rect.maxX() - 1.5, rect.midY());
        cairo_line_to(cairo, rect.minX() + 1.5, rect.maxY() - 1.5);
        cairo_stroke(cairo);
        cairo_restore(cairo);
    }
};

} // namespace

std::shared_ptr<UITableViewCell> UITableViewCell::create(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier) {
    return std::shared_ptr<UITableViewCell>(new UITableViewCell(style, std::move(reuseIdentifier)));
}

// The content view starts at the default frame, and layoutSubviews resizes it.
UITableViewCell::UITableViewCell(UITableViewCellStyle style, std::optional<std::string> reuseIdentifier)
    : UIView(DefaultCellFrame), m_style(style), m_reuseIdentifier(std::move(reuseIdentifier)),
      m_contentView(UIView::create(DefaultCellFrame)) {
    setBackgroundColor(UIColor::whiteColor());
    addSubview(m_contentView);
}

// setNeedsLayout gives the new label its frame in the next layout pass.
std::shared_ptr<UILabel> UITableViewCell::textLabel() {
    if (!m_textLabel) {
        m_textLabel = UILabel::create();
        m_contentView->addSubview(m_textLabel);
        setNeedsLayout();
    }
    return m_textLabel;
}

std::shared_ptr<UILabel> UITableViewCell::detailTextLabel() {
    // The Default style never gets a detail label. Value1 makes it grey and right-aligned;
    // Subtitle gives it a 12-point font.
    if (!m_detailTextLabel && m_style != UITableViewCellStyle::Default) {
        m_detailTextLabel = UILabel::create();
        if (m_style == UITableViewCellStyle::Value1) {
            m_detailTextLabel->setTextColor(DetailGrey);
            m_detailTextLabel->setTextAlignment(NSTextAlignment::Right);
        } else {
            m_detailTextLabel->setFont(UIFont::systemFontOfSize(12));
        }
        m_contentView->addSubview(m_detailTextLabel);
        setNeedsLayout();
    }
    return m_detailTextLabel;
}

void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType type) {
    if (m_accessoryType == type)
        return;
    m_accessoryType = type;
    // Each switch to the indicator type makes a fresh chevron view. Switching away removes the old
    // one from the cell but keeps the object.
    if (type == UITableViewCellAccessoryType::DisclosureIndicator)
        m_disclosureIndicator = DisclosureIndicator::create();
    else if (m_disclosureIndicator)
        m_disclosureIndicator->removeFromSuperview();
    updateAccessory();
}

void UITableViewCell::setAccessoryView(std::shared_ptr<UIView> view) {
    // The accessory view wins over the accessory type, as currentAccessory decides.
    if (m_accessoryView == view)
        return;
    if (m_accessoryView)
        m_accessoryView->removeFromSuperview();
    m_accessoryView = std::move(view);
    updateAccessory();
}

std::shared_ptr<UIView> UITableViewCell::currentAccessory() const {
    if (m_accessoryView)
        return m_accessoryView;
    return m_accessoryType == UITableViewCellAccessoryType::DisclosureIndicator ? m_disclosureIndicator : nullptr;
}

// The chevron is removed whenever it is not the accessory being shown, for example after an
// accessory view replaces it.
void UITableViewCell::updateAccessory() {
    auto shown = currentAccessory();
    if (m_disclosureIndicator && m_disclosureIndicator != shown)
        m_disclosureIndicator->removeFromSuperview();
    if (shown && shown->superview().get() != this)
        addSubview(shown);
    setNeedsLayout();
}

void UITableViewCell::setSelectionStyle(UITableViewCellSelectionStyle style) {
    m_selectionStyle = style;
    updateSelectedBackground();
}

// The animated flag is ignored; the change shows at once.
void UITableViewCell::setHighlighted(bool highlighted, bool) {
    m_highlighted = highlighted;
    updateSelectedBackground();
}

void UITableViewCell::setSelected(bool selected, bool) {
    m_selected = selected;
    updateSelectedBackground();
}

// A selection style of None hides the grey even while the cell is selected. The background is
// inserted at index 0, behind the content, and only when it is not already in the cell.
void UITableViewCell::updateSelectedBackground() {
    bool shows = (m_highlighted || m_selected) && m_selectionStyle != UITableViewCellSelectionStyle::None;
    if (!shows) {
        if (m_selectedBackground)
            m_selectedBackground->removeFromSuperview();
        return;
    }
    if (!m_selectedBackground) {
        m_selectedBackground = UIView::create(bounds());
        m_selectedBackground->setBackgroundColor(SelectedGrey);
    }
    if (!m_selectedBackground->superview())
        insertSubview(m_selectedBackground, 0);
}

// The line view is made once and recoloured on each call; a layout is requested only when it is
// newly added.
void UITableViewCell::setSeparatorColor(std::optional<UIColor> colour) {
    if (!colour) {
        if (m_separator)
            m_separator->removeFromSuperview();
        return;
    }
    if (!m_separator)
        m_separator = UIView::create();
    m_separator->setBackgroundColor(colour);
    if (!m_separator->superview()) {
        addSubview(m_separator);
        setNeedsLayout();
    }
}

void UITableViewCell::layoutSubviews() {
    CGSize size = bounds().size;
    CGFloat contentWidth = size.width;
    if (auto accessory = currentAccessory()) {
        CGSize accessorySize = accessory->frame().size;
        // Example: a 320 by 44 cell with an 8 by 13 chevron puts the chevron at x 297 and y 15.5,
        // leaving 287 for the content.
        CGFloat x = size.width - Margin - accessorySize.width;
        accessory->setFrame({x, (size.height - accessorySize.height) / 2, accessorySize.width, accessorySize.height});
        contentWidth = x - AccessoryGap;
    }
    m_contentView->setFrame({0, 0, contentWidth, size.height});
    if (m_selectedBackground)
        m_selectedBackground->setFrame({{0, 0}, size});
    if (m_separator) {
        // The line is one device pixel thick: half a point at scale 2.
        CGFloat thickness = 1 / UIScreen::mainScreen().scale();
        m_separator->setFrame({Margin, size.height - thickness, size.width - Margin, thickness});
    }
    layoutLabels({0, 0, contentWidth, size.height});
}

void UITableViewCell::layoutLabels(const CGRect& content) {
    // Labels are inset by the margin on both sides of the content width.
    CGRect text{Margin, 0, content.width() - 2 * Margin, content.height()};
    if (m_style == UITableViewCellStyle::Subtitle && m_detailTextLabel) {
        CGFloat textHeight = m_textLabel ? m_textLabel->font().lineHeight() : 0;
        CGFloat detailHeight = m_detailTextLabel->font().lineHeight();
        // The two lines are centred as a block. Example: a height of 44 with line heights 20 and
        // 14 gives a top of 5, the text at 5 to 25 and the detail at 25 to 39.
        CGFloat top = (content.height() - textHeight - detailHeight) / 2;
        if (m_textLabel)
            m_textLabel->setFrame({text.minX(), top, text.width(), textHeight});
        m_detailTextLabel->setFrame({text.minX(), top + textHeight, text.width(), detailHeight});
        return;
    }
    // Outside Subtitle, both labels share one rect; in Value1 the right-aligned detail sits at the
    // opposite end from the text.
    if (m_textLabel)
        m_textLabel->setFrame(text);
    if (m_detailTextLabel)
        m_detailTextLabel->setFrame(text);
}

} // namespace zembu
