/*
 * Keeps a stack of view controllers in step with the navigation bar's stack of items. Each push or
 * pop changes the vector, then the bar's items, then tells an enclosing tab bar controller, and
 * then swaps the shown child, in that order. The view is a layout container whose callback places
 * the bar under the status bar and the top child in the area left for it. The bar's back button
 * reaches the stack through the delegate hook, which pops the screen itself and refuses the bar's
 * own pop, so the two stacks stay the same length.
 */
#include "platform/uikit/UINavigationController.h"

#include "platform/foundation/Logger.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UILayoutContainerView.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITabBarController.h"

#include <algorithm>

namespace zembu {

namespace {
// Added above the bar only while the application shows the status bar.
constexpr CGFloat StatusBarHeight = 20;
} // namespace

std::shared_ptr<UINavigationController> UINavigationController::create(std::shared_ptr<UIViewController> root) {
    auto controller = std::shared_ptr<UINavigationController>(new UINavigationController);
    // A null root leaves the stack empty; otherwise the root's tab bar item is taken before the
    // push, so a tab bar above shows it for the whole stack.
    if (root) {
        controller->setTabBarItem(root->tabBarItem());
        controller->pushViewController(root, false);
    }
    return controller;
}

UINavigationController::UINavigationController() : m_navigationBar(UINavigationBar::create()) {}

std::shared_ptr<UIViewController> UINavigationController::topViewController() const {
    return m_viewControllers.empty() ? nullptr : m_viewControllers.back();
}

void UINavigationController::loadView() {
    // The container holds this callback, so it captures a weak pointer and does nothing once the
    // controller is gone.
    std::weak_ptr<NSObject> weak = weak_from_this();
    setView(UILayoutContainerView::create(UIScreen::mainScreen().bounds(), [weak] {
        if (auto self = std::static_pointer_cast<UINavigationController>(weak.lock()))
            self->layoutContainer();
    }));
    view()->addSubview(m_navigationBar);
    // Only the top screen's view is put in, with no previous child and no animation.
    if (auto top = topViewController())
        transitionChild(nullptr, top, false, view().get(), m_navigationBar.get());
}

void UINavigationController::connectView(UIView& view) {
    UIViewController::connectView(view);
    // shared_from_this needs the controller to be owned by a shared_ptr, which create guarantees.
    m_navigationBar->setDelegate(std::static_pointer_cast<UINavigationController>(shared_from_this()));
    // Every screen already on the stack is adopted again now that the view is connected.
    for (auto& child : m_viewControllers)
        adoptChild(child);
}

void UINavigationController::layoutContainer() {
    m_navigationBar->setFrame(navigationBarFrame());
    // Only the top screen is laid out, and only once its view exists.
    if (auto topController = topViewController(); topController && topController->isViewLoaded())
        layoutChildView(*topController);
}

CGRect UINavigationController::navigationBarFrame() {
    CGRect area = view()->bounds();
    bool statusBarShown = !UIApplication::sharedApplication()->isStatusBarHidden();
    // Example: on a 375 x 667 screen with the status bar shown, this is (0, 20, 375, 44), so the
    // bar's bottom edge is at 64.
    return {area.minX(), area.minY() + (statusBarShown ? StatusBarHeight : 0), area.width(), UINavigationBar::Height};
}

CGRect UINavigationController::childViewFrame(UIViewController&) {
    CGRect area = view()->bounds();
    // A translucent or hidden bar leaves the child the whole area, running under the bar.
    if (m_navigationBar->isTranslucent() || m_navigationBar->isHidden())
        return area;
    CGFloat top = navigationBarFrame().maxY();
    // Example: opaque bar with the status bar shown gives top 64 and height 667 - 64 = 603; the
    // max keeps the height at zero when the view is shorter than the bar's bottom.
    return {area.minX(), top, area.width(), std::max(0.0, area.maxY() - top)};
}

UIEdgeInsets UINavigationController::barsOverView(const UIView& view) {
    // The bar's background reaches up over the status bar: all of the view above its bottom edge is under it.
    return {.top = reachOfBar(*m_navigationBar, view).top};
}

void UINavigationController::pushViewController(const std::shared_ptr<UIViewController>& controller,
                                                bool animated) {
    if (!controller) {
        platformLog.error("a navigation controller cannot push a null view controller");
        return;
    }
    // Refused both when another parent holds it and when it is already in this stack.
    if (controller->parentViewController() ||
        std::find(m_viewControllers.begin(), m_viewControllers.end(), controller) != m_viewControllers.end()) {
        platformLog.error(controller->className() + " is on a navigation stack already and is not pushed again");
        return;
    }
    // Holds the controller until the push finishes, even if something called during it drops the
    // last other reference.
    auto keepAlive = weak_from_this().lock();
    auto previous = topViewController();
    m_viewControllers.push_back(controller);
    adoptChild(controller);
    m_navigationBar->pushNavigationItem(controller->navigationItem(), animated);
    // Runs after the new item is on the stack, so the tab bar's hiding follows the new top.
    stackChanged();
    // Without a loaded view there is no container, and the transition gets null for it.
    transitionChild(previous, controller, animated, isViewLoaded() ? view().get() : nullptr, m_navigationBar.get());
}

std::shared_ptr<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
    // The root is never popped; one screen or none returns null and changes nothing.
    if (m_viewControllers.size() < 2)
        return nullptr;
    auto keepAlive = weak_from_this().lock();
    auto popped = m_viewControllers.back();
    m_viewControllers.pop_back();
    m_navigationBar->popNavigationItemAnimated(animated);
    stackChanged();
    transitionChild(popped, topViewController(), animated, isViewLoaded() ? view().get() : nullptr,
                    m_navigationBar.get());
    // Released only after the transition, so the popped screen is still a child while it leaves.
    releaseChild(popped);
    return popped;
}

bool UINavigationController::navigationBar_shouldPopItem(UINavigationBar&, UINavigationItem&) {
    // The stack pops its screen and, with it, the bar's item.
    popViewControllerAnimated(true);
    // The bar's item was already popped by popViewControllerAnimated; returning false keeps the
    // bar from popping a second one.
    return false;
}

void UINavigationController::stackChanged() {
    if (auto tabs = tabBarController())
        tabs->updateTabBarHidden();
}

} // namespace zembu
