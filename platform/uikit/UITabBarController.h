#pragma once

#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UIViewController.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace zembu {

// Tabs: the selected screen's view fills the controller's view, with the tab bar over its bottom
// showing each screen's tab bar item; the view ends above the bar only while the bar is opaque.
// A scroll view (a table) under the bar keeps its content clear of it through its content inset
// (see UIViewController). A tap on an item selects its screen; the screens keep their state (a
// navigation controller its stack) while other tabs are shown. The tab bar is hidden while the
// selected tab's navigation stack holds a screen that hides the bottom bar.
class UITabBarController : public UIViewController, public UITabBarDelegate {
public:
    static std::shared_ptr<UITabBarController> create();
    std::string className() const override { return "UITabBarController"; }

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return m_viewControllers; }
    // The selection stays where it was when that tab is still there, else it is the first tab.
    void setViewControllers(std::vector<std::shared_ptr<UIViewController>> viewControllers, bool animated);
    std::size_t selectedIndex() const { return m_selectedIndex; }
    // An index beyond the tabs is refused with a log line.
    void setSelectedIndex(std::size_t index);
    std::shared_ptr<UIViewController> selectedViewController() const;

    const std::shared_ptr<UITabBar>& tabBar() const { return m_tabBar; }

    void loadView() override;
    void tabBar_didSelectItem(UITabBar& tabBar, UITabBarItem& item) override;

protected:
    UITabBarController();
    std::shared_ptr<UIViewController> appearanceChild() const override { return selectedViewController(); }
    CGRect childViewFrame(UIViewController& child) override;
    UIEdgeInsets barsOverView(const UIView& view) override;
    void connectView(UIView& view) override;

private:
    friend class UINavigationController;

    void layoutContainer();
    void updateTabBarHidden();

    std::vector<std::shared_ptr<UIViewController>> m_viewControllers;
    std::size_t m_selectedIndex = 0;
    std::shared_ptr<UITabBar> m_tabBar;
};

} // namespace zembu
