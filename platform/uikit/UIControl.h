#pragma once

#include "platform/uikit/UIView.h"

#include <string>
#include <vector>

namespace zembu {

enum class UIControlEvents : unsigned {
    TouchDown = 1u << 0,
    TouchUpInside = 1u << 6,
    TouchUpOutside = 1u << 7,
    TouchCancel = 1u << 8,
    ValueChanged = 1u << 12,
};
constexpr UIControlEvents operator|(UIControlEvents a, UIControlEvents b) {
    return UIControlEvents(unsigned(a) | unsigned(b));
}
constexpr bool operator&(UIControlEvents a, UIControlEvents b) { return (unsigned(a) & unsigned(b)) != 0; }

enum class UIControlState : unsigned { Normal = 0, Highlighted = 1u << 0, Disabled = 1u << 1, Selected = 1u << 2 };
constexpr UIControlState operator|(UIControlState a, UIControlState b) { return UIControlState(unsigned(a) | unsigned(b)); }

// A view that turns touches into actions: each target hears its selector, with the control as
// argument, for the events it was added for. Targets are held weakly. Touch up inside fires only
// when the touch ends inside the control's bounds; the control does not pass its touches on.
class UIControl : public UIView {
public:
    static std::shared_ptr<UIControl> create(const CGRect& frame = {});
    std::string className() const override { return "UIControl"; }

    void addTarget(const Id& target, std::string action, UIControlEvents events);
    void sendActionsForControlEvents(UIControlEvents events);

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    UIControlState state() const;

    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override;

protected:
    explicit UIControl(const CGRect& frame) : UIView(frame) {}
    // How the control looks in its current state changed (buttons redo their title and image).
    virtual void stateDidChange() {}

private:
    bool touchIsInside(const UITouchSet& touches) const;

    struct Action {
        std::weak_ptr<NSObject> target;
        std::string selector;
        UIControlEvents events;
    };
    std::vector<Action> m_actions;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_tracking = false;
};

} // namespace zembu
