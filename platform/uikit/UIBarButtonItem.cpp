/*
 * Makes bar items, either as titled actions or as spaces, and makes buttons that show an item and
 * send their taps back to it. makeButton sets the item as the button's target under
 * "buttonTapped:", and selectorTable maps that selector to buttonTapped, which calls sendAction.
 * sendAction performs the item's action on its target, with the item as the argument.
 */
#include "platform/uikit/UIBarButtonItem.h"

#include "platform/uikit/UIButton.h"

namespace zembu {

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::create(std::string title, UIBarButtonItemStyle style,
                                                         const Id& target, std::string action) {
    auto item = std::shared_ptr<UIBarButtonItem>(new UIBarButtonItem);
    item->m_title = std::move(title);
    item->m_style = style;
    item->m_target = target;
    item->m_action = std::move(action);
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::createSystemItem(UIBarButtonSystemItem systemItem) {
    auto item = std::shared_ptr<UIBarButtonItem>(new UIBarButtonItem);
    item->m_systemItem = systemItem;
    return item;
}

const SelectorTable& UIBarButtonItem::selectorTable() const {
    static const SelectorTable table(&NSObject::selectorTable(),
                                     {{"buttonTapped:", SelectorTable::method(&UIBarButtonItem::buttonTapped)}});
    return table;
}

std::shared_ptr<UIButton> UIBarButtonItem::makeButton(const UIColor& tint) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setTitle(m_title);
    // An item's own tint wins over the bar's tint passed in.
    UIColor colour = m_tintColor.value_or(tint);
    button->setTitleColor(colour);
    // The pressed colour keeps 30 % of the current opacity: 1.0 becomes 0.3, and 0.5 becomes 0.15.
    button->setTitleColor(colour.colorWithAlphaComponent(colour.alpha() * 0.3), UIControlState::Highlighted);
    button->titleLabel()->setFont(m_style == UIBarButtonItemStyle::Done ? UIFont::boldSystemFontOfSize(17)
                                                                         : UIFont::systemFontOfSize(17));
    // Each call makes a new button that points back at this item, which must already be held by a
    // shared pointer.
    button->addTarget(shared_from_this(), "buttonTapped:", UIControlEvents::TouchUpInside);
    return button;
}

void UIBarButtonItem::sendAction() {
    // If the target has gone, the tap sends nothing.
    if (auto target = m_target.lock())
        target->performSelector(m_action, shared_from_this());
}

} // namespace zembu
