/*
 * Turns one finger's touches into a drag of the scroll view the recogniser is attached to.
 * touchesBegan records the touch-down point. touchesMoved leaves the state at Possible until the
 * finger is more than DragSlop from that point; it then either fails or begins the drag and passes
 * each later step to the scroll view. touchesEnded gives the scroll view a release velocity taken
 * from the last two samples at distinct points. m_start, m_previous and m_last are shared by these
 * calls, and reset clears them for the next touch.
 */
#include "platform/uikit/UIScrollViewPanRecognizer.h"

#include "platform/uikit/UIScrollView.h"

#include <algorithm>
#include <cmath>

namespace zembu {

namespace {
// How far a finger moves before it drags rather than taps (the tap recogniser's slop).
constexpr CGFloat DragSlop = 10;
// Touches reported at one instant (a script's moves) count as one display frame apart.
constexpr double FrameInterval = 1.0 / 60;
} // namespace

std::shared_ptr<UIScrollViewPanRecognizer> UIScrollViewPanRecognizer::create() {
    return std::shared_ptr<UIScrollViewPanRecognizer>(new UIScrollViewPanRecognizer);
}

// Empty when the recogniser has no view or its view is not a UIScrollView; every caller checks the
// result before using it.
std::shared_ptr<UIScrollView> UIScrollViewPanRecognizer::scrollView() const {
    return std::dynamic_pointer_cast<UIScrollView>(view());
}

// Began and Changed are the only states in which this recogniser is moving the scroll view;
// Possible, Failed, Recognized and Cancelled all give false.
bool UIScrollViewPanRecognizer::isDragging() const {
    return state() == UIGestureRecognizerState::Began || state() == UIGestureRecognizerState::Changed;
}

void UIScrollViewPanRecognizer::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
    UIGestureRecognizer::touchesBegan(touches, event);
    // Both samples start at the touch-down point and time, so a velocity taken before any move is
    // zero.
    m_start = locationInView(nullptr);
    m_previous = m_last = {m_start, event.timestamp()};
}

bool UIScrollViewPanRecognizer::mayBegin(const UIScrollView& scrollView, CGPoint movement, const UITouchSet& touches) const {
    if (!scrollView.isScrollEnabled())
        return false;
    // The axis is the one with the larger total movement. For example, (3, -12) is vertical, so
    // only canDragVertically matters. An exact tie counts as vertical.
    bool horizontal = std::abs(movement.x) > std::abs(movement.y);
    if (horizontal ? !scrollView.canDragHorizontally() : !scrollView.canDragVertically())
        return false;
    // Recognisers hear the touch innermost first: a scroll view inside this one already has it.
    auto touched = touches.empty() ? nullptr : touches.front()->view();
    // Walks up from the touched view to this scroll view. A nested scroll view on that path that
    // is already dragging keeps the touch, and this recogniser then fails. If the touched view is
    // not inside this scroll view, the walk runs to the root.
    for (UIView* view = touched.get(); view && view != &scrollView; view = view->superview().get()) {
        if (auto* inner = dynamic_cast<UIScrollView*>(view); inner && inner->isDragging())
            return false;
    }
    return true;
}

void UIScrollViewPanRecognizer::touchesMoved(const UITouchSet& touches, const UIEvent& event) {
    auto scrollView = this->scrollView();
    if (!scrollView)
        return;
    CGPoint now = locationInView(nullptr);
    // The step is measured from the previous recorded point before m_last is replaced. Samples
    // only advance when the point really changes, so repeated reports at the same place keep the
    // older sample as the velocity's starting point.
    CGPoint step{now.x - m_last.location.x, now.y - m_last.location.y};
    if (now != m_last.location) {
        m_previous = m_last;
        m_last = {now, event.timestamp()};
    }
    if (state() == UIGestureRecognizerState::Possible) {
        CGPoint movement{now.x - m_start.x, now.y - m_start.y};
        // Distance is straight-line from the touch-down point. For example, a move of (6, 8) is
        // exactly 10 and still waits, while (6, 9) begins.
        if (std::hypot(movement.x, movement.y) <= DragSlop)
            return;
        if (!mayBegin(*scrollView, movement, touches)) {
            setState(UIGestureRecognizerState::Failed);
            return;
        }
        setState(UIGestureRecognizerState::Began);
        scrollView->beginDragging();
        // The first drag applies the whole movement since touch-down, slop included, so the
        // content lines up with the finger instead of trailing it by about 10 points.
        scrollView->dragBy(movement);
    } else if (isDragging() && (step.x != 0 || step.y != 0)) {
        setState(UIGestureRecognizerState::Changed);
        scrollView->dragBy(step);
    }
}

CGPoint UIScrollViewPanRecognizer::velocity() const {
    // The one-frame floor keeps samples with equal timestamps from dividing by zero. For example,
    // 12 points between two samples at the same instant gives 12 / (1/60) = 720 points per second.
    double elapsed = std::max(m_last.time - m_previous.time, FrameInterval);
    return {(m_last.location.x - m_previous.location.x) / elapsed, (m_last.location.y - m_previous.location.y) / elapsed};
}

void UIScrollViewPanRecognizer::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
    // Processes the final position first, so a lift at a new point still counts as a step and can
    // even begin the drag.
    touchesMoved(touches, event);
    if (!isDragging()) {
        // A touch that never passed the slop fails here instead of staying Possible.
        if (state() == UIGestureRecognizerState::Possible)
            setState(UIGestureRecognizerState::Failed);
        return;
    }
    // A finger that rested before lifting has lost its speed.
    m_last.time = event.timestamp();
    CGPoint velocity = this->velocity();
    setState(UIGestureRecognizerStateRecognized);
    if (auto scrollView = this->scrollView())
        scrollView->endDragging(velocity);
}

void UIScrollViewPanRecognizer::touchesCancelled(const UITouchSet& touches, const UIEvent& event) {
    if (isDragging()) {
        // A drag cut off by cancellation ends with zero velocity. Cancels that arrive before the
        // drag began are handled by the base class alone.
        setState(UIGestureRecognizerState::Cancelled);
        if (auto scrollView = this->scrollView())
            scrollView->endDragging({});
        return;
    }
    UIGestureRecognizer::touchesCancelled(touches, event);
}

void UIScrollViewPanRecognizer::reset() {
    UIGestureRecognizer::reset();
    m_start = {};
    m_previous = m_last = {};
}

} // namespace zembu
