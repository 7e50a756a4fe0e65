#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/uikit/UITouch.h"

#include <memory>
#include <string_view>

namespace zembu {

class UIView;

// The base of views (and view controllers): takes part in the responder chain. Touches a
// responder does not handle go on to its next responder.
class UIResponder : public NSObject {
public:
    std::string className() const override { return "UIResponder"; }

    // A view's superview (or its view controller, when it has one); null at the end of the chain.
    virtual std::shared_ptr<UIResponder> nextResponder() const { return nullptr; }

    virtual void touchesBegan(const UITouchSet& touches, const UIEvent& event);
    virtual void touchesMoved(const UITouchSet& touches, const UIEvent& event);
    virtual void touchesEnded(const UITouchSet& touches, const UIEvent& event);
    virtual void touchesCancelled(const UITouchSet& touches, const UIEvent& event);

    // First responder: the one responder of a window that takes typed text.
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return false; }
    virtual bool resignFirstResponder() { return true; }
    virtual bool isFirstResponder() const { return false; }
    // Shown right above the keyboard while this responder is first responder.
    virtual std::shared_ptr<UIView> inputAccessoryView() const { return nullptr; }
};

enum class UIKeyboardType { Default, NumberPad, DecimalPad, PhonePad, EmailAddress };
enum class UIKeyboardAppearance { Default, Dark, Light };

// A responder that takes text from the keyboard: the keyboard stand-in and the simulator's
// `type` and `clear` talk to the first responder through this.
class UIKeyInput {
public:
    // Text as typed or pasted; "\n" is the return key.
    virtual void insertText(std::string_view text) = 0;
    virtual void deleteBackward() = 0;
    virtual bool hasText() const = 0;
    virtual void clearText() = 0;
    virtual UIKeyboardType keyboardType() const { return UIKeyboardType::Default; }
    virtual UIKeyboardAppearance keyboardAppearance() const { return UIKeyboardAppearance::Default; }

protected:
    ~UIKeyInput() = default;
};

} // namespace zembu
