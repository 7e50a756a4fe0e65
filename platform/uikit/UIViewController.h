#pragma once

#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UITabBarItem.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zembu {

class UINavigationController;
class UIScrollView;
class UITabBarController;

// Manages one screen: its view, loaded on first use, and the events of the view coming into and
// leaving view. Controllers are shared from birth (`create()`, or `std::make_shared` in
// subclasses). Main thread only.
//
// - `view()` loads the view once: `loadView` (a plain view of the screen's size unless
//   overridden), then `viewDidLoad`. The view's next responder is its controller.
// - `viewWillAppear`/`viewDidAppear` run each time the view comes into view (the window's root
//   is shown, a push or pop uncovers it, its tab is selected), `viewWillDisappear`/
//   `viewDidDisappear` each time it leaves; never twice in a row for the same direction.
//   Containers pass these on to the child they show. Transitions take effect at once; the
//   animated flag is passed to the four calls.
// - The parent (a navigation or tab bar controller) holds its children; a child points back
//   weakly.
// - A child's view fills its container's view, behind the container's bars while they are
//   translucent. A child whose view is a scroll view (a table) gets the content inset (and
//   scroll indicator inset) that keeps its content clear of the bars of every container above
//   it; when that inset changes, its offset moves with it, so a list at its top starts right
//   below the bars. The containers own that inset.
class UIViewController : public UIResponder {
public:
    static std::shared_ptr<UIViewController> create();
    std::string className() const override { return "UIViewController"; }

    // The view, loaded on first call.
    std::shared_ptr<UIView> view();
    bool isViewLoaded() const { return m_view != nullptr; }
    void setView(std::shared_ptr<UIView> view);
    virtual void loadView();
    virtual void viewDidLoad() {}

    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}

    // Setting the title sets the navigation item's and the tab bar item's titles too.
    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string> title);
    const std::shared_ptr<UINavigationItem>& navigationItem();
    const std::shared_ptr<UITabBarItem>& tabBarItem();
    void setTabBarItem(std::shared_ptr<UITabBarItem> item) { m_tabBarItem = std::move(item); }
    // While a screen that hides the bottom bar is on a tab's navigation stack, the tab bar is hidden.
    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBarWhenPushed; }
    void setHidesBottomBarWhenPushed(bool hides) { m_hidesBottomBarWhenPushed = hides; }

    std::shared_ptr<UIViewController> parentViewController() const { return m_parent.lock(); }
    // The nearest navigation (tab bar) controller among the ancestors; null when there is none.
    std::shared_ptr<UINavigationController> navigationController() const;
    std::shared_ptr<UITabBarController> tabBarController() const;

    // Next in the responder chain: the view's superview (the controller sits between its view and
    // that superview).
    std::shared_ptr<UIResponder> nextResponder() const override;

    // Appearance transitions, as containers and windows drive them: `begin` sends the will-call
    // (appearing or disappearing), `end` the matching did-call. A call that repeats the current
    // direction does nothing. The child a container shows follows its container.
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    // Whether the view is in view: between the end of appearing and the start of disappearing.
    bool isAppeared() const { return m_appearance == Appearance::Appeared; }

protected:
    UIViewController() = default;

    // Containers: point `child` back at this controller as its parent (once this one is shared;
    // `connectView` is the place to adopt children given earlier), or let it go.
    void adoptChild(const std::shared_ptr<UIViewController>& child);
    void releaseChild(const std::shared_ptr<UIViewController>& child);
    // Shows `to`'s view in place of `from`'s (either may be null) in `container` (null while the
    // container's view is not loaded), below `bar`, laid out by `layoutChildView`; sends both the
    // appearance calls when this controller is in view.
    void transitionChild(const std::shared_ptr<UIViewController>& from, const std::shared_ptr<UIViewController>& to,
                         bool animated, UIView* container, const UIView* bar);
    // Places a child's loaded view at `childViewFrame`, and sets the insets of a scroll view.
    void layoutChildView(UIViewController& child);
    // Where a container puts a child's view: all of the container's view by default.
    virtual CGRect childViewFrame(UIViewController& child);
    // How far this container's bars reach over `view` (a view inside the container's view) from
    // each of its edges; none by default.
    virtual UIEdgeInsets barsOverView(const UIView& view) { return {}; }
    // How far `bar`, a bar of this container, reaches into `view` from each of the view's edges,
    // were it over that edge: from the top edge to the bar's bottom edge, from the bar's top edge
    // to the bottom edge, and so on. None when the bar is hidden or does not meet the view.
    UIEdgeInsets reachOfBar(const UIView& bar, const UIView& view) const;
    // The child whose view a container shows now; it follows the container's appearance.
    virtual std::shared_ptr<UIViewController> appearanceChild() const { return nullptr; }
    // Runs once, when both the view and a shared reference to the controller exist (a view
    // loaded inside a subclass's constructor is connected at the next `view()` call).
    virtual void connectView(UIView& view);

private:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    void connectViewIfShared();
    void adjustInsetsForBars(UIScrollView& scrollView);

    std::shared_ptr<UIView> m_view;
    bool m_viewConnected = false;
    bool m_loadingView = false;
    std::optional<std::string> m_title;
    std::shared_ptr<UINavigationItem> m_navigationItem;
    std::shared_ptr<UITabBarItem> m_tabBarItem;
    bool m_hidesBottomBarWhenPushed = false;
    std::weak_ptr<UIViewController> m_parent;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_appearanceAnimated = false;
};

} // namespace zembu
