/*
 * Swaps the window's root view controller and keeps its view filling the window, behind every
 * other subview. The swap is wrapped in appearance transitions only while the window is key and
 * visible. Otherwise showRootViewController, reached from makeKeyAndVisible, later runs the
 * appearance pair for a root that has not appeared yet. layoutSubviews resizes a loaded root view
 * on each layout pass.
 */
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

namespace zembu {

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller) {
    if (controller == m_rootViewController)
        return;
    // Holds the window alive through the callbacks below, which may drop the last outside
    // reference to it.
    auto keepAlive = weak_from_this().lock();
    // Moving the old controller out first means the member already names the new controller while
    // its callbacks run.
    auto old = std::move(m_rootViewController);
    m_rootViewController = controller;
    // The same order as a container's: the new view loads, both will-calls, the swap, both did-calls.
    auto view = controller ? controller->view() : nullptr;
    // When this is false, no appearance calls are sent here, and the new root appears later
    // through showRootViewController.
    bool shown = isKeyWindow() && !isHidden();
    if (shown && old)
        old->beginAppearanceTransition(false, false);
    if (shown && controller)
        controller->beginAppearanceTransition(true, false);
    // Removes the old view only if it is loaded and still sits directly in this window.
    if (old && old->isViewLoaded() && old->view()->superview().get() == this)
        old->view()->removeFromSuperview();
    if (view) {
        view->setFrame(bounds());
        // Index 0 places the root view behind all other subviews, such as the keyboard and the
        // accessory.
        insertSubview(view, 0);
    }
    if (shown && old)
        old->endAppearanceTransition();
    if (shown && controller)
        controller->endAppearanceTransition();
}

void UIWindow::showRootViewController() {
    // The isAppeared check means repeated makeKeyAndVisible calls send the appearance pair only
    // once.
    if (auto root = m_rootViewController; root && !root->isAppeared()) {
        root->beginAppearanceTransition(true, false);
        root->endAppearanceTransition();
    }
}

// Keeps a loaded root view matching the window's bounds. A view that has not been loaded is left
// alone here.
void UIWindow::layoutSubviews() {
    if (m_rootViewController && m_rootViewController->isViewLoaded())
        m_rootViewController->view()->setFrame(bounds());
}

} // namespace zembu
