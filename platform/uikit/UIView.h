#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/LayoutConstraint.h"
#include "platform/uikit/LayoutConstraintBuilder.h"
#include "platform/uikit/UIResponder.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zembu {

class UIGestureRecognizer;
class UIWindow;

enum class UIViewContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

inline constexpr CGFloat UIViewNoIntrinsicMetric = -1;

// A rectangle of the screen: geometry, subviews, look, layout, touches. Views are made by their
// class's `create()`. A superview owns its subviews; a subview points back with a plain pointer
// that the superview clears, so subviews can be added while a view is still being constructed.
//
// Geometry lives in the backing layer: `frame` in the superview's coordinates, `bounds` in the
// view's own, whose origin shifts what the subviews show (a scroll view's content offset):
// conversion, hit testing and drawing all honour it.
//
// Layout: `setNeedsLayout` marks a view; the layout pass (`layoutIfNeeded`, or the window's pass
// at the end of the run-loop turn) solves the constraints of the whole tree and runs
// `layoutSubviews` top-down on marked views, repeating while either changes something.
class UIView : public UIResponder, protected CALayerDelegate {
public:
    static std::shared_ptr<UIView> create(const CGRect& frame = {});
    ~UIView() override;
    std::string className() const override { return "UIView"; }
    // "<UILabel frame=(0, 0, 100, 20)>" with " hidden" when hidden: the printed form in logs.
    std::string description() const;

    // Geometry
    CGRect frame() const { return m_layer->frame(); }
    virtual void setFrame(const CGRect& frame);
    CGRect bounds() const { return m_layer->bounds(); }
    virtual void setBounds(const CGRect& bounds);
    CGPoint center() const { return m_layer->position(); }
    void setCenter(CGPoint center);

    // The tree
    std::shared_ptr<UIView> superview() const;
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return m_subviews; }
    // Adding a view that has a superview moves it; adding it to its own superview again brings it
    // to the front.
    void addSubview(const std::shared_ptr<UIView>& view);
    void insertSubview(const std::shared_ptr<UIView>& view, std::size_t index);
    void bringSubviewToFront(const std::shared_ptr<UIView>& view);
    void removeFromSuperview();
    bool isDescendantOfView(const UIView* view) const;
    std::shared_ptr<UIView> viewWithTag(int tag);
    // The window at the root of the tree, if the root is one.
    std::shared_ptr<UIWindow> window() const;

    // Look
    bool isHidden() const { return m_layer->isHidden(); }
    void setHidden(bool hidden) { m_layer->setHidden(hidden); }
    double alpha() const { return m_layer->opacity(); }
    void setAlpha(double alpha) { m_layer->setOpacity(alpha); }
    const std::optional<UIColor>& backgroundColor() const { return m_layer->backgroundColor(); }
    void setBackgroundColor(std::optional<UIColor> colour) { m_layer->setBackgroundColor(colour); }
    bool clipsToBounds() const { return m_layer->masksToBounds(); }
    void setClipsToBounds(bool clips) { m_layer->setMasksToBounds(clips); }
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    UIViewContentMode contentMode() const { return m_contentMode; }
    void setContentMode(UIViewContentMode mode) { m_contentMode = mode; }
    // The view's own tint, else its superview's; the platform's blue at the root.
    UIColor tintColor() const;
    void setTintColor(std::optional<UIColor> colour) { m_tintColor = colour; }
    const std::shared_ptr<CALayer>& layer() const { return m_layer; }

    // Layout
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    void layoutIfNeeded();
    // The size the content wants, UIViewNoIntrinsicMetric for a side without one. The layout
    // gives it to a view whose constraints leave that side open.
    virtual CGSize intrinsicContentSize() const { return {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric}; }
    void invalidateIntrinsicContentSize();
    void layoutConstraints(const std::function<void(LayoutConstraintBuilder&)>& build);
    const std::vector<std::shared_ptr<LayoutConstraint>>& constraints() const { return m_constraints; }
    LayoutAnchor leftAnchor() const { return {this, NSLayoutAttribute::Left}; }
    LayoutAnchor rightAnchor() const { return {this, NSLayoutAttribute::Right}; }
    LayoutAnchor topAnchor() const { return {this, NSLayoutAttribute::Top}; }
    LayoutAnchor bottomAnchor() const { return {this, NSLayoutAttribute::Bottom}; }
    LayoutAnchor widthAnchor() const { return {this, NSLayoutAttribute::Width}; }
    LayoutAnchor heightAnchor() const { return {this, NSLayoutAttribute::Height}; }
    LayoutAnchor centerXAnchor() const { return {this, NSLayoutAttribute::CenterX}; }
    LayoutAnchor centerYAnchor() const { return {this, NSLayoutAttribute::CenterY}; }

    // Runs in the display pass after layout, once per `setNeedsDisplay` (and once at first, when
    // the view has a size). Views here draw through layers: built-in content is drawn by the
    // renderer at every render; `drawRect` is the place to build or update such layers.
    virtual void drawRect(const CGRect& rect) {}
    void setNeedsDisplay() { m_needsDisplay = true; }
    // The layout pass, then the display pass, of this view's whole tree: what a window does at the
    // end of a run-loop turn, and what rendering does first.
    void layoutAndDisplayIfNeeded();

    // Coordinates; a null view means the window (the root of the tree).
    CGPoint convertPoint(CGPoint point, const UIView* toView) const;
    CGPoint convertPointFromView(CGPoint point, const UIView* fromView) const;
    CGRect convertRect(const CGRect& rect, const UIView* toView) const;
    CGRect convertRectFromView(const CGRect& rect, const UIView* fromView) const;
    CGPoint convertPointFromWindow(CGPoint point) const;

    // Hit testing skips hidden views, views with alpha below 0.01, views that take no touches and
    // points outside the bounds; the frontmost subview that takes the point wins.
    virtual bool pointInside(CGPoint point, const UIEvent* event) const;
    virtual std::shared_ptr<UIView> hitTest(CGPoint point, const UIEvent* event);

    // Responder chain: the view controller whose view this is, else the superview.
    std::shared_ptr<UIResponder> nextResponder() const override;
    void setViewController(std::weak_ptr<UIResponder> controller) { m_viewController = std::move(controller); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool isFirstResponder() const override;

    // Gesture recognisers see the touches of this view and of its subviews first.
    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void removeGestureRecognizer(const UIGestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return m_gestureRecognizers; }

    // Animations take effect at once: `animations` sets the final values now; `completion`
    // (finished: true) runs on the main run loop after `duration` seconds.
    static void animateWithDuration(double duration, const std::function<void()>& animations,
                                    std::function<void(bool finished)> completion = {});

    // What the view shows as text, each with the rectangle it is drawn in (the view's own
    // coordinates): the simulator reads the screen through this. A plain view shows the texts of
    // its own text layers; labels and text fields override it, and so should any view that draws
    // text of its own.
    struct ShownText {
        std::string text;
        CGRect rect;
    };
    virtual std::vector<ShownText> shownTexts() const;

    // Tells a live view from a later one at the same address (layout constraints use it).
    std::uint64_t serial() const { return m_serial; }

protected:
    explicit UIView(const CGRect& frame);

    // Hooks of the tree; `didMoveToWindow` runs for every view of a subtree that enters or leaves a window.
    virtual void didAddSubview(const std::shared_ptr<UIView>& subview) {}
    virtual void willRemoveSubview(const std::shared_ptr<UIView>& subview) {}
    virtual void didMoveToSuperview() {}
    virtual void didMoveToWindow() {}
    // The root of a tree asks for a layout pass (a window schedules one on the run loop).
    virtual void layoutPassRequested() {}

    // Built-in content (text, images), drawn over the background in `rect` (the bounds at the origin).
    void drawLayerContent(GraphicsContext& context, const CGRect& rect) const override {}

private:
    friend class LayoutSolver;

    UIView* root();
    void markTreeNeedsSolving();
    void runLayoutPass();
    bool layoutSubviewsTopDown();
    void displayIfNeeded();
    void setFrameFromLayout(const CGRect& frame);
    void detachFromSuperview();
    void notifyWindowChange();
    CGPoint convertPointToRoot(CGPoint point) const;

    std::shared_ptr<CALayer> m_layer;
    UIView* m_superview = nullptr;
    std::vector<std::shared_ptr<UIView>> m_subviews;
    std::vector<std::shared_ptr<LayoutConstraint>> m_constraints;
    std::vector<std::shared_ptr<UIGestureRecognizer>> m_gestureRecognizers;
    std::weak_ptr<UIResponder> m_viewController;
    std::optional<UIColor> m_tintColor;
    bool m_userInteractionEnabled = true;
    int m_tag = 0;
    UIViewContentMode m_contentMode = UIViewContentMode::ScaleToFill;
    bool m_needsLayout = true;
    bool m_needsDisplay = true;
    // Meaningful on the root of a tree.
    bool m_treeNeedsSolving = false;
    bool m_inLayoutPass = false;
    std::uint64_t m_serial;
};

} // namespace zembu
