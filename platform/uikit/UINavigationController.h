#pragma once

#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIViewController.h"

#include <memory>
#include <vector>

namespace zembu {

// A stack of screens: the top one's view fills the controller's view, with the navigation bar
// over its top showing the stack's navigation items; the view starts below the bar only while
// the bar is opaque. A screen whose view is a scroll view (a table) keeps its content clear of
// the bar through its content inset (see UIViewController). The bar's back button pops the top
// screen. A tab bar controller above it hides its tab bar while any screen on the stack hides
// the bottom bar. The controller shows its root's tab bar item.
class UINavigationController : public UIViewController, public UINavigationBarDelegate {
public:
    static std::shared_ptr<UINavigationController> create(std::shared_ptr<UIViewController> rootViewController);
    std::string className() const override { return "UINavigationController"; }

    const std::vector<std::shared_ptr<UIViewController>>& viewControllers() const { return m_viewControllers; }
    std::shared_ptr<UIViewController> topViewController() const;
    // A screen already on a stack (this or another) is refused with a log line, as is the null one.
    void pushViewController(const std::shared_ptr<UIViewController>& viewController, bool animated);
    // The popped screen; null (nothing happens) when only the root is left.
    std::shared_ptr<UIViewController> popViewControllerAnimated(bool animated);

    const std::shared_ptr<UINavigationBar>& navigationBar() const { return m_navigationBar; }

    void loadView() override;
    bool navigationBar_shouldPopItem(UINavigationBar& bar, UINavigationItem& item) override;

protected:
    UINavigationController();
    std::shared_ptr<UIViewController> appearanceChild() const override { return topViewController(); }
    CGRect childViewFrame(UIViewController& child) override;
    UIEdgeInsets barsOverView(const UIView& view) override;
    void connectView(UIView& view) override;

private:
    void layoutContainer();
    // Right under the status bar, when it shows.
    CGRect navigationBarFrame();
    void stackChanged();

    std::vector<std::shared_ptr<UIViewController>> m_viewControllers;
    std::shared_ptr<UINavigationBar> m_navigationBar;
};

} // namespace zembu
