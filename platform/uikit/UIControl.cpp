/*
 * Tracks a touch from begin to end, keeping the highlight in step with whether the finger is
 * inside. It turns those phases into control events and sends them to targets by selector name.
 * The enabled, selected and highlighted flags combine into the state bitmask, and each setter
 * calls `stateDidChange` only on a real change.
 */
#include "platform/uikit/UIControl.h"

#include "platform/foundation/Logger.h"

namespace zembu {

std::shared_ptr<UIControl> UIControl::create(const CGRect& frame) {
    return std::shared_ptr<UIControl>(new UIControl(frame));
}

void UIControl::addTarget(const Id& target, std::string action, UIControlEvents events) {
    // A null target is refused with a log entry; repeats are kept, so adding a target twice sends
    // to it twice.
    if (!target) {
        platformLog.error("action '" + action + "' of " + className() + " has no target");
        return;
    }
    m_actions.push_back({target, std::move(action), events});
}

void UIControl::sendActionsForControlEvents(UIControlEvents events) {
    // Holds the control and copies the list, so targets may release the control or add actions
    // while this runs.
    auto self = weak_from_this().lock();
    auto actions = m_actions;
    for (const auto& action : actions) {
        if (!(action.events & events))
            continue;
        // Destroyed targets are skipped, but their entries stay in the list.
        if (auto target = action.target.lock())
            target->performSelector(action.selector, self);
    }
}

void UIControl::setEnabled(bool enabled) {
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    stateDidChange();
}

void UIControl::setSelected(bool selected) {
    if (m_selected == selected)
        return;
    m_selected = selected;
    stateDidChange();
}

void UIControl::setHighlighted(bool highlighted) {
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    stateDidChange();
}

UIControlState UIControl::state() const {
    // Normal is zero; e.g. selected and highlighted give 5.
    unsigned state = 0;
    if (m_highlighted)
        state |= unsigned(UIControlState::Highlighted);
    if (!m_enabled)
        state |= unsigned(UIControlState::Disabled);
    if (m_selected)
        state |= unsigned(UIControlState::Selected);
    return UIControlState(state);
}

bool UIControl::touchIsInside(const UITouchSet& touches) const {
    return !touches.empty() && bounds().contains(touches.front()->locationInView(this));
}

void UIControl::touchesBegan(const UITouchSet& touches, const UIEvent&) {
    // A disabled control never starts tracking, so the later phases send nothing for this touch.
    if (!m_enabled)
        return;
    m_tracking = true;
    setHighlighted(true);
    sendActionsForControlEvents(UIControlEvents::TouchDown);
}

void UIControl::touchesMoved(const UITouchSet& touches, const UIEvent&) {
    // The highlight follows the finger in and out of the bounds, without sending events.
    if (m_tracking)
        setHighlighted(touchIsInside(touches));
}

void UIControl::touchesEnded(const UITouchSet& touches, const UIEvent&) {
    if (!m_tracking)
        return;
    // Targets may release the control while its actions are sent.
    auto keepAlive = weak_from_this().lock();
    m_tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(touchIsInside(touches) ? UIControlEvents::TouchUpInside : UIControlEvents::TouchUpOutside);
}

void UIControl::touchesCancelled(const UITouchSet&, const UIEvent&) {
    if (!m_tracking)
        return;
    m_tracking = false;
    setHighlighted(false);
    sendActionsForControlEvents(UIControlEvents::TouchCancel);
}

} // namespace zembu
