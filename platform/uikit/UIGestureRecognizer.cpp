/*
 * Tracks a single touch and turns it into gesture states that notify targets. The base recognizer
 * remembers the first touch of each sequence and reports its location. Its setState stores the new
 * state and sends the action selector only for Began, Changed and Ended. The tap subclass records
 * where the touch started and fails once the touch strays too far; otherwise it reaches Ended when
 * the touch lifts.
 */
#include "platform/uikit/UIGestureRecognizer.h"

#include "platform/uikit/UIView.h"

#include <cmath>

namespace zembu {

namespace {
// The farthest, in points, a tap may stray from where it started before it fails.
constexpr CGFloat TapSlop = 10;
}

void UIGestureRecognizer::addTarget(const Id& target, std::string action) {
    m_targets.push_back({target, std::move(action)});
}

std::shared_ptr<UIView> UIGestureRecognizer::view() const {
    // m_view is a raw pointer, so a shared pointer is taken through the view's own weak
    // self-reference; this is null when there is no view or the view is not owned by a shared
    // pointer.
    return m_view ? std::static_pointer_cast<UIView>(m_view->weak_from_this().lock()) : nullptr;
}

CGPoint UIGestureRecognizer::locationInView(const UIView* view) const {
    // With no current touch, before a sequence begins or after reset, this is the zero point.
    return m_touch ? m_touch->locationInView(view) : CGPoint{};
}

void UIGestureRecognizer::touchesBegan(const UITouchSet& touches, const UIEvent&) {
    // Only the first touch of the set is kept, so a recognizer follows a single finger.
    if (!touches.empty())
        m_touch = touches.front();
}

void UIGestureRecognizer::touchesCancelled(const UITouchSet&, const UIEvent&) {
    // A recognizer that is already past Possible keeps its state; an undecided one fails, which
    // sends no action.
    if (m_state == UIGestureRecognizerState::Possible)
        setState(UIGestureRecognizerState::Failed);
}

void UIGestureRecognizer::reset() {
    m_state = UIGestureRecognizerState::Possible;
    m_touch.reset();
}

void UIGestureRecognizer::setState(UIGestureRecognizerState state) {
    m_state = state;
    // Possible, Cancelled and Failed are only stored; they notify no target.
    if (state != UIGestureRecognizerState::Began && state != UIGestureRecognizerState::Changed &&
        state != UIGestureRecognizerState::Ended)
        return;
    // The strong reference keeps the recognizer alive while targets run, even if an action drops
    // the last other owner, and it is the argument each action receives.
    auto keepAlive = weak_from_this().lock();
    // The loop runs over a copy, so a target that adds targets during its action does not disturb
    // it.
    auto targets = m_targets;
    for (const auto& entry : targets) {
        // Targets that have already been destroyed are skipped.
        if (auto target = entry.target.lock())
            target->performSelector(entry.action, keepAlive);
    }
}

std::shared_ptr<UITapGestureRecognizer> UITapGestureRecognizer::create(const Id& target, std::string action) {
    // It is built with new because the constructor is protected; a null target leaves it with no
    // targets.
    auto recognizer = std::shared_ptr<UITapGestureRecognizer>(new UITapGestureRecognizer);
    if (target)
        recognizer->addTarget(target, std::move(action));
    return recognizer;
}

void UITapGestureRecognizer::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
    UIGestureRecognizer::touchesBegan(touches, event);
    // The start point is taken in window coordinates, and touchesMoved measures against it.
    m_start = locationInView(nullptr);
}

void UITapGestureRecognizer::touchesMoved(const UITouchSet&, const UIEvent&) {
    CGPoint now = locationInView(nullptr);
    // The distance is a straight line: a move from (0,0) to (6,8) is exactly 10 and still counts
    // as a tap, while (6,9), about 10.8, fails.
    if (state() == UIGestureRecognizerState::Possible && std::hypot(now.x - m_start.x, now.y - m_start.y) > TapSlop)
        setState(UIGestureRecognizerState::Failed);
}

void UITapGestureRecognizer::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
    // The movement check runs again on the final position, so a touch that jumped away between
    // move events still fails.
    touchesMoved(touches, event);
    if (state() == UIGestureRecognizerState::Possible)
        setState(UIGestureRecognizerStateRecognized);
}

} // namespace zembu
