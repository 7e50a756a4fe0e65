#pragma once

#include "platform/uikit/UIView.h"

#include <string_view>
#include <vector>

namespace zembu {

class UIKeyboard;
class UIViewController;

// The root of a view tree on the screen. It keeps the window's first responder, hosts the
// keyboard stand-in and the first responder's input accessory view while a text responder is
// first responder, turns touches at window points into hit tests, gesture recognition and
// `touchesBegan/Ended`, and runs the layout and display pass at the end of a run-loop turn
// after something asked for layout.
class UIWindow : public UIView {
public:
    static std::shared_ptr<UIWindow> create();
    static std::shared_ptr<UIWindow> create(const CGRect& frame);
    std::string className() const override { return "UIWindow"; }

    // Makes the window the key window, shown; its root view controller comes into view.
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    static std::shared_ptr<UIWindow> keyWindow();
    // Every window alive, in the order they were made.
    static std::vector<std::shared_ptr<UIWindow>> allWindows();

    // The root screen, held by the window: its view fills the window, below the window's other
    // subviews. It comes into view when the window is key and visible, and leaves view when
    // another root takes its place.
    const std::shared_ptr<UIViewController>& rootViewController() const { return m_rootViewController; }
    void setRootViewController(std::shared_ptr<UIViewController> controller);
    void layoutSubviews() override;

    std::shared_ptr<UIResponder> firstResponder() const { return m_firstResponder.lock(); }
    // The keyboard stand-in while a text responder is first responder, else null.
    std::shared_ptr<UIView> keyboardView() const;

    // Touches at window points, one finger at a time: down → hit test → recognisers and
    // `touchesBegan`; up → recognisers, then `touchesEnded` (or `touchesCancelled` when a
    // recogniser took the touch). Returns the view the touch began on (null: none took it).
    std::shared_ptr<UIView> touchDown(CGPoint point);
    void touchMove(CGPoint point);
    void touchUp(CGPoint point);
    // Down and up at the same point.
    std::shared_ptr<UIView> tap(CGPoint point);

    // The first responder's text input; false when no first responder takes text.
    bool typeText(std::string_view text);
    bool clearText();

    std::shared_ptr<UIResponder> nextResponder() const override { return nullptr; }

protected:
    explicit UIWindow(const CGRect& frame);
    void didAddSubview(const std::shared_ptr<UIView>& subview) override;
    void layoutPassRequested() override;

private:
    friend class UIView;

    // The root view controller comes into view, unless it is there already.
    void showRootViewController();

    // Makes `responder` the first responder (null: none) in place of the current one; shows or
    // removes the keyboard stand-in and the accessory view.
    void makeFirstResponder(const std::shared_ptr<UIResponder>& responder);
    // The first responder resigns when it is `view` or inside it (the view leaves the window).
    void resignFirstResponderWithin(const UIView& view);
    void updateKeyboard();
    void dispatch(UITouchPhase phase, CGPoint point);

    std::shared_ptr<UIViewController> m_rootViewController;
    std::weak_ptr<UIResponder> m_firstResponder;
    std::shared_ptr<UIKeyboard> m_keyboard;
    std::shared_ptr<UIView> m_accessory;
    std::shared_ptr<UITouch> m_touch;
    std::vector<std::shared_ptr<UIGestureRecognizer>> m_touchRecognizers;
    bool m_touchTaken = false;
    bool m_layoutPassScheduled = false;
};

} // namespace zembu
