#pragma once

#include "platform/graphics/Geometry.h"

#include <memory>
#include <vector>

namespace zembu {

class UIView;
class UIWindow;

enum class UITouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen, from touch down to touch up. Locations are kept in window points.
class UITouch {
public:
    UITouchPhase phase() const { return m_phase; }
    double timestamp() const { return m_timestamp; }
    int tapCount() const { return 1; }
    // The view the touch began on (the hit-test result), for the whole touch.
    std::shared_ptr<UIView> view() const { return m_view.lock(); }
    std::shared_ptr<UIWindow> window() const { return m_window.lock(); }

    // The location in `view`'s coordinates; null means the window's.
    CGPoint locationInView(const UIView* view) const;
    CGPoint previousLocationInView(const UIView* view) const;

private:
    friend class UIWindow;

    UITouchPhase m_phase = UITouchPhase::Began;
    double m_timestamp = 0;
    CGPoint m_location;
    CGPoint m_previousLocation;
    std::weak_ptr<UIView> m_view;
    std::weak_ptr<UIWindow> m_window;
};

using UITouchSet = std::vector<std::shared_ptr<UITouch>>;

// The touches of one moment of a touch sequence.
class UIEvent {
public:
    explicit UIEvent(UITouchSet touches, double timestamp) : m_touches(std::move(touches)), m_timestamp(timestamp) {}
    const UITouchSet& allTouches() const { return m_touches; }
    double timestamp() const { return m_timestamp; }

private:
    UITouchSet m_touches;
    double m_timestamp = 0;
};

} // namespace zembu
