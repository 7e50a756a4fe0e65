/*
 * Holds one tab's title, images and per-state title attributes, and reports every setter call
 * through a single change handler that the bar showing the item installs. New items copy the
 * shared Appearance attributes when created, so later appearance changes never reach them.
 */
#include "platform/uikit/UITabBarItem.h"

namespace zembu {

UITabBarItem::Appearance& UITabBarItem::appearance() {
    static Appearance proxy;
    return proxy;
}

std::shared_ptr<UITabBarItem> UITabBarItem::create(std::optional<std::string> title, std::shared_ptr<UIImage> image,
                                                   std::shared_ptr<UIImage> selectedImage) {
    auto item = std::shared_ptr<UITabBarItem>(new UITabBarItem);
    item->m_title = std::move(title);
    item->m_image = std::move(image);
    item->m_selectedImage = std::move(selectedImage);
    item->m_titleTextAttributes = appearance().m_titleTextAttributes;
    return item;
}

void UITabBarItem::setTitle(std::optional<std::string> title) {
    m_title = std::move(title);
    changed();
}

void UITabBarItem::setImage(std::shared_ptr<UIImage> image) {
    m_image = std::move(image);
    changed();
}

void UITabBarItem::setSelectedImage(std::shared_ptr<UIImage> image) {
    m_selectedImage = std::move(image);
    changed();
}

void UITabBarItem::setTitleTextAttributes(NSAttributes attributes, UIControlState state) {
    // Setting a state again replaces its attributes whole; nothing is merged.
    m_titleTextAttributes[state] = std::move(attributes);
    changed();
}

std::optional<NSAttributes> UITabBarItem::titleTextAttributesForState(UIControlState state) const {
    // Returns only what was set for that exact state; the fallback from selected to normal happens
    // in the bar.
    if (auto found = m_titleTextAttributes.find(state); found != m_titleTextAttributes.end())
        return found->second;
    return std::nullopt;
}

void UITabBarItem::changed() {
    // With no handler installed, changes are just stored, and a bar picks them up when it next
    // rebuilds.
    if (m_changeHandler)
        m_changeHandler();
}

} // namespace zembu
