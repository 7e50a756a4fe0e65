#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/graphics/Geometry.h"
#include "platform/uikit/UITouch.h"

#include <memory>
#include <string>
#include <vector>

namespace zembu {

class UIView;

enum class UIGestureRecognizerState { Possible, Began, Changed, Ended, Cancelled, Failed };
inline constexpr UIGestureRecognizerState UIGestureRecognizerStateRecognized = UIGestureRecognizerState::Ended;

// Watches the touches of its view (and the view's subviews) before the view gets them, and sends
// its action selector to each target when it recognises its gesture. Targets are held weakly.
// The window drives recognisers; subclasses move the state from `Possible`.
class UIGestureRecognizer : public NSObject {
public:
    std::string className() const override { return "UIGestureRecognizer"; }

    void addTarget(const Id& target, std::string action);
    std::shared_ptr<UIView> view() const;
    UIGestureRecognizerState state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // When recognised, the view's touches are cancelled rather than ended.
    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouchesInView = cancels; }
    // Where the current touch is, in `view`'s coordinates (null: the window's).
    CGPoint locationInView(const UIView* view) const;

    virtual void touchesBegan(const UITouchSet& touches, const UIEvent& event);
    virtual void touchesMoved(const UITouchSet& touches, const UIEvent& event) {}
    virtual void touchesEnded(const UITouchSet& touches, const UIEvent& event) {}
    virtual void touchesCancelled(const UITouchSet& touches, const UIEvent& event);
    // Back to `Possible` once the touch sequence is over.
    virtual void reset();

protected:
    UIGestureRecognizer() = default;
    // Recognised states send the action to every target.
    void setState(UIGestureRecognizerState state);

private:
    friend class UIView;

    struct Target {
        std::weak_ptr<NSObject> target;
        std::string action;
    };
    std::vector<Target> m_targets;
    UIView* m_view = nullptr;
    std::shared_ptr<UITouch> m_touch;
    UIGestureRecognizerState m_state = UIGestureRecognizerState::Possible;
    bool m_enabled = true;
    bool m_cancelsTouchesInView = true;
};

// A single tap: the finger goes down and up without moving more than 10 points.
class UITapGestureRecognizer : public UIGestureRecognizer {
public:
    static std::shared_ptr<UITapGestureRecognizer> create(const Id& target, std::string action);
    std::string className() const override { return "UITapGestureRecognizer"; }

    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;

protected:
    UITapGestureRecognizer() = default;

private:
    CGPoint m_start;
};

} // namespace zembu
