/*
 * Manages a controller's lazily loaded view, its appearance state, and the helpers containers use
 * to swap child views and keep scroll views clear of bars. `view()` loads the view once, and
 * `connectViewIfShared` links the view back to the controller only once a `shared_ptr` owns the
 * controller, so it is retried at `setView` and at every `view()` call.
 * `beginAppearanceTransition` and `endAppearanceTransition` step through Disappeared, Appearing,
 * Appeared and Disappearing, and pass each step on to `appearanceChild`. `transitionChild` sends
 * both will-calls, then swaps and lays out the views, then sends both did-calls.
 * `adjustInsetsForBars` merges the bar reach of this controller and every ancestor, edge by edge.
 */
#include "platform/uikit/UIViewController.h"

#include "platform/foundation/Logger.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITabBarController.h"

#include <algorithm>

namespace zembu {

std::shared_ptr<UIViewController> UIViewController::create() {
    // The constructor is protected, so `std::make_shared` cannot reach it here; a `new` inside the
    // member still gives a shared owner from birth.
    return std::shared_ptr<UIViewController>(new UIViewController);
}

std::shared_ptr<UIView> UIViewController::view() {
    if (!m_view) {
        // Reentry guard: a `loadView` or `viewDidLoad` path that calls `view()` again gets null
        // and a log line instead of recursing.
        if (m_loadingView) {
            platformLog.error(className() + " asked for its view while loading it");
            return nullptr;
        }
        m_loadingView = true;
        loadView();
        m_loadingView = false;
        // A `loadView` override that never calls `setView` still leaves a screen-sized view, so
        // callers get non-null after loading.
        if (!m_view) {
            platformLog.error(className() + ".loadView made no view; it gets a plain one");
            m_view = UIView::create(UIScreen::mainScreen().bounds());
        }
        // Connected before `viewDidLoad`, so the view's responder chain already reaches the
        // controller inside it, provided the controller is shared.
        connectViewIfShared();
        viewDidLoad();
    }
    // Runs on every call: a view loaded inside a subclass constructor, before any `shared_ptr`
    // existed, is connected here later, and `m_viewConnected` makes repeats no-ops.
    connectViewIfShared();
    return m_view;
}

void UIViewController::setView(std::shared_ptr<UIView> view) {
    if (m_view == view)
        return;
    // The old view stops pointing at this controller, so its responder chain no longer passes
    // through here.
    if (m_view)
        m_view->setViewController({});
    m_view = std::move(view);
    // The new view has not been connected yet, so the flag is reset before trying.
    m_viewConnected = false;
    connectViewIfShared();
}

void UIViewController::connectViewIfShared() {
    // An expired `weak_from_this()` means no `shared_ptr` owns this controller yet (for example,
    // inside a constructor), where `shared_from_this` would throw; the connection waits for a
    // later call.
    if (m_view && !m_viewConnected && !weak_from_this().expired()) {
        m_viewConnected = true;
        connectView(*m_view);
    }
}

void UIViewController::loadView() { setView(UIView::create(UIScreen::mainScreen().bounds())); }

void UIViewController::connectView(UIView& view) {
    view.setViewController(std::static_pointer_cast<UIResponder>(shared_from_this()));
}

void UIViewController::setTitle(std::optional<std::string> title) {
    // Stored first, so an item created lazily by the accessors below starts with this title as
    // well.
    m_title = title;
    navigationItem()->setTitle(title);
    tabBarItem()->setTitle(std::move(title));
}

const std::shared_ptr<UINavigationItem>& UIViewController::navigationItem() {
    // Made on first use with the current title; `setTitle` keeps it in step afterwards.
    if (!m_navigationItem)
        m_navigationItem = UINavigationItem::create(m_title);
    return m_navigationItem;
}

const std::shared_ptr<UITabBarItem>& UIViewController::tabBarItem() {
    if (!m_tabBarItem)
        m_tabBarItem = UITabBarItem::create(m_title);
    return m_tabBarItem;
}

std::shared_ptr<UINavigationController> UIViewController::navigationController() const {
    // Walks the weak parent links, nearest ancestor first; the dynamic cast also accepts
    // subclasses.
    for (auto ancestor = parentViewController(); ancestor; ancestor = ancestor->parentViewController()) {
        if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(ancestor))
            return navigation;
    }
    return nullptr;
}

std::shared_ptr<UITabBarController> UIViewController::tabBarController() const {
    for (auto ancestor = parentViewController(); ancestor; ancestor = ancestor->parentViewController()) {
        if (auto tabs = std::dynamic_pointer_cast<UITabBarController>(ancestor))
            return tabs;
    }
    return nullptr;
}

std::shared_ptr<UIResponder> UIViewController::nextResponder() const {
    // Null while the view is not loaded or not in a superview.
    return m_view ? m_view->superview() : nullptr;
}

void UIViewController::beginAppearanceTransition(bool isAppearing, bool animated) {
    // The will-calls are overridable and may drop the last owner; the lock holds the controller
    // until return (it holds nothing if the controller was never shared).
    auto keepAlive = weak_from_this().lock();
    if (isAppearing) {
        // A repeat of the current direction returns before the child is told, so a will-call never
        // runs twice in a row; Appearing may still turn straight into Disappearing.
        if (m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared)
            return;
        m_appearance = Appearance::Appearing;
        // Kept because `endAppearanceTransition` takes no flag and must hand the same one to the
        // did-call.
        m_appearanceAnimated = animated;
        viewWillAppear(animated);
    } else {
        if (m_appearance == Appearance::Disappearing || m_appearance == Appearance::Disappeared)
            return;
        m_appearance = Appearance::Disappearing;
        m_appearanceAnimated = animated;
        viewWillDisappear(animated);
    }
    if (auto child = appearanceChild())
        child->beginAppearanceTransition(isAppearing, animated);
}

void UIViewController::endAppearanceTransition() {
    auto keepAlive = weak_from_this().lock();
    // Only a begun transition ends; from Appeared or Disappeared nothing runs and the child is not
    // told.
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_appearanceAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_appearanceAnimated);
    } else {
        return;
    }
    if (auto child = appearanceChild())
        child->endAppearanceTransition();
}

void UIViewController::transitionChild(const std::shared_ptr<UIViewController>& from,
                                       const std::shared_ptr<UIViewController>& to, bool animated, UIView* container,
                                       const UIView* bar) {
    // The same controller, or both null, leaves nothing to swap.
    if (from == to)
        return;
    auto keepAlive = weak_from_this().lock();
    // Appearance calls go out only when this container is fully in view; otherwise its own later
    // transition reaches the shown child through `appearanceChild`.
    bool inView = m_appearance == Appearance::Appeared;
    // `to`'s view is loaded before any will-call, so its `viewDidLoad` runs before
    // `viewWillAppear`.
    auto toView = container && to ? to->view() : nullptr;
    if (inView && from)
        from->beginAppearanceTransition(false, animated);
    if (inView && to)
        to->beginAppearanceTransition(true, animated);
    if (container) {
        // `from`'s view is removed only if it still sits in this container; a view already moved
        // elsewhere is left alone.
        if (from && from->m_view && from->m_view->superview().get() == container)
            from->m_view->removeFromSuperview();
        if (toView) {
            const auto& subviews = container->subviews();
            // The new view goes just below `bar`. For example, subviews [a, bar] give index 1, so
            // the result is [a, to, bar]. A null or absent bar gives the end index, which puts the
            // view on top.
            auto barPosition = std::find_if(subviews.begin(), subviews.end(),
                                            [bar](const auto& subview) { return subview.get() == bar; });
            container->insertSubview(toView, std::size_t(barPosition - subviews.begin()));
            // Laid out after insertion, so `reachOfBar` can convert its frame through the tree.
            layoutChildView(*to);
        }
    }
    // Did-calls come after the swap, so they see the views already in place.
    if (inView && from)
        from->endAppearanceTransition();
    if (inView && to)
        to->endAppearanceTransition();
}

// Loads this container's view if needed; the child fills its bounds.
CGRect UIViewController::childViewFrame(UIViewController&) { return view()->bounds(); }

void UIViewController::layoutChildView(UIViewController& child) {
    auto childView = child.view();
    childView->setFrame(childViewFrame(child));
    // Only scroll views get bar insets; other child views simply lie under the bars.
    if (auto* scrollView = dynamic_cast<UIScrollView*>(childView.get()))
        adjustInsetsForBars(*scrollView);
}

UIEdgeInsets UIViewController::reachOfBar(const UIView& bar, const UIView& view) const {
    // With no view of its own, a hidden bar, or a view outside this controller's view, the bar
    // reaches nothing.
    if (!m_view || bar.isHidden() || !view.isDescendantOfView(m_view.get()))
        return {};
    // Both rects are taken into root coordinates so they can be compared.
    CGRect barArea = bar.convertRect(bar.bounds(), nullptr);
    CGRect area = view.convertRect(view.bounds(), nullptr);
    if (!barArea.intersects(area))
        return {};
    // All four edges are filled whatever side the bar is on. For example, a bar at y 0–64 over a
    // view at y 0–600, both 320 wide, gives top 64, left 320, bottom 600 and right 320; only the
    // edge the bar sits on is meaningful.
    return {barArea.maxY() - area.minY(), barArea.maxX() - area.minX(), area.maxY() - barArea.minY(),
            area.maxX() - barArea.minX()};
}

void UIViewController::adjustInsetsForBars(UIScrollView& scrollView) {
    // Each edge takes the largest reach of this controller and every ancestor, so bars are not
    // summed. For example, a top bar of 64 and a bottom bar of 49 give {64, 0, 49, 0}.
    UIEdgeInsets insets = barsOverView(scrollView);
    for (auto ancestor = parentViewController(); ancestor; ancestor = ancestor->parentViewController()) {
        UIEdgeInsets bars = ancestor->barsOverView(scrollView);
        insets = {std::max(insets.top, bars.top), std::max(insets.left, bars.left), std::max(insets.bottom, bars.bottom),
                  std::max(insets.right, bars.right)};
    }
    UIEdgeInsets old = scrollView.contentInset();
    // Unchanged insets leave the offset alone, so a user's scroll position is not moved at each
    // layout.
    if (insets == old)
        return;
    // The content stays where it shows: the offset moves with the inset's top and left edges
    // (then the new inset keeps it inside the content).
    CGPoint offset = scrollView.contentOffset();
    // For example, an old top of 0, a new top of 64 and an offset y of 0 give y −64, so the first
    // row sits just below the bar.
    scrollView.setContentOffset({offset.x + old.left - insets.left, offset.y + old.top - insets.top});
    scrollView.setContentInset(insets);
    scrollView.setScrollIndicatorInsets(insets);
}

void UIViewController::adoptChild(const std::shared_ptr<UIViewController>& child) {
    // A container filled inside its own constructor adopts its children again once it is shared.
    if (auto self = weak_from_this().lock())
        child->m_parent = std::static_pointer_cast<UIViewController>(self);
}

void UIViewController::releaseChild(const std::shared_ptr<UIViewController>& child) {
    // Cleared only if the child still points here, so a child already adopted by another container
    // keeps its new parent.
    if (child->m_parent.lock().get() == this)
        child->m_parent.reset();
}

} // namespace zembu
