/*
 * Drives a single simulated finger through the window. touchDown ends any touch still down;
 * dispatch then hit-tests, records the touch and collects the gesture recognisers that will see
 * it. Every phase goes first to those recognisers and then to the touched view, unless a
 * recogniser that cancels touches has taken the touch. The Ended phase resets the shared state
 * kept in m_touch, m_touchRecognizers and m_touchTaken. Moves and ups with no touch down do
 * nothing.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIWindow.h"

namespace zembu {

std::shared_ptr<UIView> UIWindow::touchDown(CGPoint point) {
    // Only one finger is tracked, so a new down first ends the old touch at its last location.
    if (m_touch)
        touchUp(m_touch->m_location);
    dispatch(UITouchPhase::Began, point);
    // Null when the hit test found no view, because dispatch then leaves m_touch unset.
    return m_touch ? m_touch->view() : nullptr;
}

void UIWindow::touchMove(CGPoint point) {
    if (m_touch)
        dispatch(UITouchPhase::Moved, point);
}

void UIWindow::touchUp(CGPoint point) {
    if (m_touch)
        dispatch(UITouchPhase::Ended, point);
}

// If the down hits nothing, touchUp finds no touch and does nothing. The view returned is the one
// the down landed on.
std::shared_ptr<UIView> UIWindow::tap(CGPoint point) {
    auto view = touchDown(point);
    touchUp(point);
    return view;
}

void UIWindow::dispatch(UITouchPhase phase, CGPoint point) {
    // Keeps the window alive while recognisers and views run their callbacks, which may release
    // it.
    auto keepAlive = weak_from_this().lock();
    if (phase == UITouchPhase::Began) {
        // Touches see the screen as drawn: pending layout first.
        layoutAndDisplayIfNeeded();
        auto touch = std::make_shared<UITouch>();
        touch->m_window = std::static_pointer_cast<UIWindow>(keepAlive);
        touch->m_location = touch->m_previousLocation = point;
        // A probe event that carries only the new touch, used for the hit test alone.
        UIEvent probe({touch}, RunLoop::main().now());
        auto view = hitTest(point, &probe);
        // A miss records no touch, so later move and up calls are ignored.
        if (!view)
            return;
        touch->m_view = view;
        m_touch = touch;
        // Recognisers of the view and its ancestors, nearest first. A control keeps single taps
        // for itself: tap recognisers above it do not see them.
        m_touchRecognizers.clear();
        bool underControl = dynamic_cast<UIControl*>(view.get()) != nullptr;
        // Walks from the hit view up through its superviews, stopping when superview returns null.
        for (UIView* holder = view.get(); holder; holder = holder->superview().get()) {
            for (const auto& recognizer : holder->gestureRecognizers()) {
                // Example: a button inside a view that has a tap recogniser. The hit view is a
                // UIControl and the holder is not that view, so the tap recogniser is skipped,
                // while the button's own recognisers and non-tap recognisers above it still join.
                bool tapAboveControl = underControl && holder != view.get() &&
                                       dynamic_cast<UITapGestureRecognizer*>(recognizer.get());
                if (recognizer->isEnabled() && !tapAboveControl)
                    m_touchRecognizers.push_back(recognizer);
            }
        }
    }
    auto touch = m_touch;
    if (!touch)
        return;
    touch->m_previousLocation = touch->m_location;
    touch->m_location = point;
    touch->m_phase = phase;
    touch->m_timestamp = RunLoop::main().now();
    UITouchSet touches{touch};
    UIEvent event(touches, touch->m_timestamp);
    auto view = touch->view();
    // The loop runs over a copy, so a callback that changes the member list does not disturb it.
    auto recognizers = m_touchRecognizers;

    // Captured before the recognisers run, so the view hears the cancel only on the phase where
    // m_touchTaken first turns true, and nothing after that.
    bool wasTaken = m_touchTaken;
    for (const auto& recognizer : recognizers) {
        switch (phase) {
        case UITouchPhase::Began:
            recognizer->touchesBegan(touches, event);
            break;
        case UITouchPhase::Moved:
            recognizer->touchesMoved(touches, event);
            break;
        default:
            recognizer->touchesEnded(touches, event);
            break;
        }
        auto state = recognizer->state();
        // A recogniser that cancels touches in its view and is in Began, Changed or Recognized
        // takes the touch until Ended. Later recognisers in the list still get this phase.
        if (recognizer->cancelsTouchesInView() &&
            (state == UIGestureRecognizerState::Began || state == UIGestureRecognizerState::Changed ||
             state == UIGestureRecognizerStateRecognized))
            m_touchTaken = true;
    }

    // Once a recogniser has taken the touch, the view hears that it was cancelled, and no more.
    if (view && !wasTaken) {
        if (m_touchTaken) {
            touch->m_phase = UITouchPhase::Cancelled;
            view->touchesCancelled(touches, event);
        } else if (phase == UITouchPhase::Began) {
            view->touchesBegan(touches, event);
        } else if (phase == UITouchPhase::Moved) {
            view->touchesMoved(touches, event);
        } else {
            view->touchesEnded(touches, event);
        }
    }

    // Only Ended clears the state. A touch whose view was cancelled still waits for the finger up
    // before it is reset.
    if (phase == UITouchPhase::Ended) {
        for (const auto& recognizer : recognizers)
            recognizer->reset();
        m_touchRecognizers.clear();
        m_touch.reset();
        m_touchTaken = false;
    }
}

} // namespace zembu
