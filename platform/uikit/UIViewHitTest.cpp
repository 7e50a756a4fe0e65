/*
 * Maps points and rects between a view and the root of its tree, and finds the deepest view under
 * a point. `convertPointToRoot` climbs the superviews, adding each frame origin and subtracting
 * each bounds origin; `convertPointFromWindow` undoes this from the root down. A null view stands
 * for root coordinates, and `hitTest` applies the same one-level mapping as it descends.
 */
#include "platform/uikit/UIView.h"

#include <algorithm>

namespace zembu {

// A point in a view ↔ the same point in its superview: the frame places the view, the bounds
// origin shifts its content.

CGPoint UIView::convertPointToRoot(CGPoint point) const {
    // Stops below the root, so the root's own frame and bounds are never applied. For example,
    // frame origin (10, 20), bounds origin (0, 5) and point (1, 1) give (11, 16).
    for (const UIView* view = this; view->m_superview; view = view->m_superview) {
        CGRect frame = view->frame();
        CGRect bounds = view->bounds();
        point = {frame.minX() + point.x - bounds.minX(), frame.minY() + point.y - bounds.minY()};
    }
    return point;
}

CGPoint UIView::convertPointFromWindow(CGPoint point) const {
    std::vector<const UIView*> chain;
    // The chain is gathered bottom-up, then applied from the root down, the reverse of
    // `convertPointToRoot`.
    for (const UIView* view = this; view->m_superview; view = view->m_superview)
        chain.push_back(view);
    for (auto view = chain.rbegin(); view != chain.rend(); ++view) {
        CGRect frame = (*view)->frame();
        CGRect bounds = (*view)->bounds();
        point = {point.x - frame.minX() + bounds.minX(), point.y - frame.minY() + bounds.minY()};
    }
    return point;
}

CGPoint UIView::convertPoint(CGPoint point, const UIView* toView) const {
    CGPoint inRoot = convertPointToRoot(point);
    return toView ? toView->convertPointFromWindow(inRoot) : inRoot;
}

CGPoint UIView::convertPointFromView(CGPoint point, const UIView* fromView) const {
    CGPoint inRoot = fromView ? fromView->convertPointToRoot(point) : point;
    return convertPointFromWindow(inRoot);
}

CGRect UIView::convertRect(const CGRect& rect, const UIView* toView) const {
    // Only the origin moves; the size passes through unchanged.
    return {convertPoint(rect.origin, toView), rect.size};
}

CGRect UIView::convertRectFromView(const CGRect& rect, const UIView* fromView) const {
    return {convertPointFromView(rect.origin, fromView), rect.size};
}

bool UIView::pointInside(CGPoint point, const UIEvent*) const { return bounds().contains(point); }

std::shared_ptr<UIView> UIView::hitTest(CGPoint point, const UIEvent* event) {
    // When this view fails a test, no subview is tried either, even one reaching outside its
    // bounds.
    if (isHidden() || !m_userInteractionEnabled || alpha() < 0.01 || !pointInside(point, event))
        return nullptr;
    // A copy: a subview's hit test may change the tree.
    auto subviews = m_subviews;
    // The last subview is frontmost, so the walk runs in reverse and the first hit wins.
    for (auto subview = subviews.rbegin(); subview != subviews.rend(); ++subview) {
        CGRect frame = (*subview)->frame();
        CGRect bounds = (*subview)->bounds();
        CGPoint inSubview{point.x - frame.minX() + bounds.minX(), point.y - frame.minY() + bounds.minY()};
        if (auto hit = (*subview)->hitTest(inSubview, event))
            return hit;
    }
    // No subview was hit, so this view is. The result is null if no `shared_ptr` owns it.
    return std::static_pointer_cast<UIView>(weak_from_this().lock());
}

} // namespace zembu
