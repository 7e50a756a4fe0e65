/*
 * Turns bar button items into buttons and lays them out in a row across the bar. Setting items
 * rebuilds the buttons, keeping one slot per item with null for spaces so both lists share
 * indices; layout then sizes buttons and fixed spaces, and divides the leftover width evenly among
 * the other slots.
 */
#include "platform/uikit/UIToolbar.h"

#include "platform/uikit/UIButton.h"

#include <algorithm>

namespace zembu {

namespace {
constexpr CGFloat EdgeMargin = 16;
constexpr CGFloat ItemGap = 8;
} // namespace

std::shared_ptr<UIToolbar> UIToolbar::create(const CGRect& frame) {
    return std::shared_ptr<UIToolbar>(new UIToolbar(frame));
}

// Goes through the setter so the default style's background colour is applied at creation.
UIToolbar::UIToolbar(const CGRect& frame) : UIView(frame) { setBarStyle(UIBarStyle::Default); }

void UIToolbar::setBarStyle(UIBarStyle style) {
    m_barStyle = style;
    switch (style) {
    case UIBarStyle::Default:
        setBackgroundColor(UIColor(0.97, 0.97, 0.97, 0.92));
        break;
    case UIBarStyle::Black:
        setBackgroundColor(UIColor(0.08, 0.08, 0.09, 1));
        break;
    case UIBarStyle::BlackTranslucent:
        setBackgroundColor(UIColor(0.08, 0.08, 0.09, 0.85));
        break;
    }
}

void UIToolbar::setItems(std::vector<std::shared_ptr<UIBarButtonItem>> items) {
    m_items = std::move(items);
    rebuild();
}

void UIToolbar::rebuild() {
    for (auto& button : m_buttons) {
        if (button)
            button->removeFromSuperview();
    }
    m_buttons.clear();
    for (auto& item : m_items) {
        std::shared_ptr<UIButton> button;
        if (item && !item->systemItem()) {
            button = item->makeButton(tintColor());
            addSubview(button);
        }
        // A null is pushed for system and null items too, keeping m_buttons index-aligned with
        // m_items, which layoutSubviews relies on.
        m_buttons.push_back(button);
    }
    setNeedsLayout();
}

void UIToolbar::layoutSubviews() {
    CGRect area = bounds();
    CGFloat used = 0;
    int flexible = 0;
    std::vector<CGFloat> widths;
    for (std::size_t index = 0; index < m_items.size(); ++index) {
        CGFloat width = 0;
        if (m_buttons[index])
            width = m_buttons[index]->intrinsicContentSize().width;
        else if (m_items[index] && m_items[index]->systemItem() == UIBarButtonSystemItem::FixedSpace)
            width = m_items[index]->width();
        else
            ++flexible;
        widths.push_back(width);
        used += width;
    }
    CGFloat gaps = m_items.empty() ? 0 : ItemGap * CGFloat(m_items.size() - 1);
    // Example: a 320-wide bar with buttons of 60 and 80 around one flexible space: gaps 2 * 8 =
    // 16, free = 320 - 32 - 140 - 16 = 132, all given to the space. Clamped at zero so a crowded
    // bar gives spaces no negative width.
    CGFloat free = std::max(0.0, area.width() - 2 * EdgeMargin - used - gaps);
    CGFloat x = area.minX() + EdgeMargin;
    for (std::size_t index = 0; index < m_items.size(); ++index) {
        CGFloat width = widths[index];
        bool isFlexible = !m_buttons[index] && (!m_items[index] || m_items[index]->systemItem() == UIBarButtonSystemItem::FlexibleSpace);
        if (isFlexible)
            width = free / flexible;
        if (m_buttons[index])
            m_buttons[index]->setFrame({x, area.minY(), width, area.height()});
        // Spaces advance x too, so a gap follows every slot; buttons fill the bar's full height.
        x += width + ItemGap;
    }
}

} // namespace zembu
