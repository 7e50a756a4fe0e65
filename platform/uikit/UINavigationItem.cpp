/*
 * Holds one screen's title and bar button items. Every setter stores its value and then calls the
 * change handler, so a bar showing the item hears of it.
 */
#include "platform/uikit/UINavigationItem.h"

namespace zembu {

std::shared_ptr<UINavigationItem> UINavigationItem::create(std::optional<std::string> title) {
    auto item = std::shared_ptr<UINavigationItem>(new UINavigationItem);
    item->m_title = std::move(title);
    return item;
}

void UINavigationItem::setTitle(std::optional<std::string> title) {
    m_title = std::move(title);
    changed();
}

void UINavigationItem::setBackBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
    m_backBarButtonItem = std::move(item);
    changed();
}

void UINavigationItem::setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
    m_leftBarButtonItem = std::move(item);
    changed();
}

void UINavigationItem::setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
    m_rightBarButtonItem = std::move(item);
    changed();
}

std::string UINavigationItem::backButtonTitle() const {
    if (m_backBarButtonItem)
        return m_backBarButtonItem->title();
    if (m_title)
        return *m_title;
    // Example: an item titled "Inbox" without a back bar button item gives "Inbox"; with neither
    // gives "Back".
    return "Back";
}

void UINavigationItem::changed() {
    // With no handler set, the change goes unheard.
    if (m_changeHandler)
        m_changeHandler();
}

} // namespace zembu
