/*
 * Runs a set of tabs: an ordered list of child controllers, the index of the selected one, and a
 * UITabBar whose items are the children's tab bar items. Every selection change goes through
 * setSelectedIndex, whether it comes from code or from the bar's delegate call. Each change
 * updates the bar's selected item and visibility, then calls transitionChild to swap the shown
 * child. The view is a layout container whose pass pins the bar to the bottom and lays out the
 * selected child. childViewFrame and barsOverView tell the base class how much of the view the bar
 * takes.
 */
#include "platform/uikit/UITabBarController.h"

#include "platform/foundation/Logger.h"
#include "platform/uikit/UILayoutContainerView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

#include <algorithm>

namespace zembu {

std::shared_ptr<UITabBarController> UITabBarController::create() {
    return std::shared_ptr<UITabBarController>(new UITabBarController);
}

UITabBarController::UITabBarController() : m_tabBar(UITabBar::create()) {}

std::shared_ptr<UIViewController> UITabBarController::selectedViewController() const {
    // Any index past the end, and every index when there are no tabs, gives null.
    return m_selectedIndex < m_viewControllers.size() ? m_viewControllers[m_selectedIndex] : nullptr;
}

void UITabBarController::loadView() {
    // The layout callback holds the controller weakly, so its own view never keeps it alive. The
    // selected child is brought in only once the view and bar exist; with no tabs, none is.
    std::weak_ptr<NSObject> weak = weak_from_this();
    setView(UILayoutContainerView::create(UIScreen::mainScreen().bounds(), [weak] {
        if (auto self = std::static_pointer_cast<UITabBarController>(weak.lock()))
            self->layoutContainer();
    }));
    view()->addSubview(m_tabBar);
    if (auto selected = selectedViewController())
        transitionChild(nullptr, selected, false, view().get(), m_tabBar.get());
}

void UITabBarController::connectView(UIView& view) {
    UIViewController::connectView(view);
    // The delegate is set here and not in the constructor, because shared_from_this needs an
    // owning shared_ptr, which does not yet exist during construction.
    m_tabBar->setDelegate(std::static_pointer_cast<UITabBarController>(shared_from_this()));
    for (auto& child : m_viewControllers)
        adoptChild(child);
}

void UITabBarController::layoutContainer() {
    CGRect area = view()->bounds();
    // The bar always spans the bottom 49 points; for example, bounds 812 high put its top at 763.
    m_tabBar->setFrame({area.minX(), area.maxY() - UITabBar::Height, area.width(), UITabBar::Height});
    if (auto selected = selectedViewController(); selected && selected->isViewLoaded())
        layoutChildView(*selected);
}

CGRect UITabBarController::childViewFrame(UIViewController&) {
    CGRect area = view()->bounds();
    // Under a translucent or hidden bar the child fills the whole view. Under an opaque bar it
    // stops above the bar, with its height clamped at 0 in views shorter than 49.
    if (m_tabBar->isTranslucent() || m_tabBar->isHidden())
        return area;
    return {area.minX(), area.minY(), area.width(), std::max(0.0, area.height() - UITabBar::Height)};
}

UIEdgeInsets UITabBarController::barsOverView(const UIView& view) {
    // Only the bottom inset is reported, as far as reachOfBar finds the bar reaching over that
    // view.
    return {.bottom = reachOfBar(*m_tabBar, view).bottom};
}

void UITabBarController::setViewControllers(std::vector<std::shared_ptr<UIViewController>> controllers, bool animated) {
    // Nulls are dropped and children missing from the new list are released. Every child in the
    // new list is adopted, even ones kept from before, and the bar's items are rebuilt in the same
    // order. The index survives when still in range, else it becomes 0. Since the index is kept
    // rather than the controller, reordering the list can change which screen is shown.
    auto keepAlive = weak_from_this().lock();
    std::erase(controllers, nullptr);
    auto previous = selectedViewController();
    for (auto& old : m_viewControllers) {
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end())
            releaseChild(old);
    }
    m_viewControllers = std::move(controllers);
    std::vector<std::shared_ptr<UITabBarItem>> items;
    for (auto& controller : m_viewControllers) {
        adoptChild(controller);
        items.push_back(controller->tabBarItem());
    }
    m_tabBar->setItems(std::move(items), animated);
    if (m_selectedIndex >= m_viewControllers.size())
        m_selectedIndex = 0;
    auto selected = selectedViewController();
    m_tabBar->setSelectedItem(selected ? selected->tabBarItem() : nullptr);
    updateTabBarHidden();
    transitionChild(previous, selected, animated, isViewLoaded() ? view().get() : nullptr, m_tabBar.get());
}

void UITabBarController::setSelectedIndex(std::size_t index) {
    if (index >= m_viewControllers.size()) {
        platformLog.error("tab " + std::to_string(index) + " does not exist; " +
                          std::to_string(m_viewControllers.size()) + " tabs");
        return;
    }
    // Reselecting the current tab does nothing, so a tap on the selected item changes nothing
    // here. Switches are never animated.
    if (index == m_selectedIndex)
        return;
    auto keepAlive = weak_from_this().lock();
    auto previous = selectedViewController();
    m_selectedIndex = index;
    auto selected = selectedViewController();
    m_tabBar->setSelectedItem(selected->tabBarItem());
    updateTabBarHidden();
    transitionChild(previous, selected, false, isViewLoaded() ? view().get() : nullptr, m_tabBar.get());
}

void UITabBarController::tabBar_didSelectItem(UITabBar&, UITabBarItem& item) {
    // Matches the item by object identity; an item that belongs to no child is ignored.
    auto found = std::find_if(m_viewControllers.begin(), m_viewControllers.end(),
                              [&](const auto& controller) { return controller->tabBarItem().get() == &item; });
    if (found != m_viewControllers.end())
        setSelectedIndex(std::size_t(found - m_viewControllers.begin()));
}

void UITabBarController::updateTabBarHidden() {
    auto navigation = std::dynamic_pointer_cast<UINavigationController>(selectedViewController());
    // The bar hides when the selected tab is a navigation controller and any screen in its stack
    // asks for it, not only the top one. If the visibility already matches, the method returns
    // early and nothing is re-laid out.
    bool hides = navigation && std::any_of(navigation->viewControllers().begin(), navigation->viewControllers().end(),
                                           [](const auto& controller) { return controller->hidesBottomBarWhenPushed(); });
    if (m_tabBar->isHidden() == hides)
        return;
    m_tabBar->setHidden(hides);
    // Screens laid out around the tab bar take the room it leaves, or give it back.
    if (navigation && navigation->isViewLoaded())
        navigation->view()->setNeedsLayout();
    if (isViewLoaded())
        view()->setNeedsLayout();
}

} // namespace zembu
