#pragma once

#include "platform/uikit/KeyboardAside.h"
#include "platform/uikit/UIView.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zembu {

class UIAlertView;
class UIButton;
class UILabel;

class UIAlertViewDelegate {
public:
    // The button at `buttonIndex` was tapped; the alert goes away right after.
    virtual void alertView_clickedButtonAtIndex(UIAlertView& alertView, std::int64_t buttonIndex) {}

protected:
    ~UIAlertViewDelegate() = default;
};

// The platform's alert: a white rounded box with a title, a message and a cancel button, in the
// middle of a dimmed layer that covers the key window. While it is shown nothing under it can be
// tapped, and the keyboard (if any) steps aside; a tap on its button tells the delegate, takes
// the alert away and brings the keyboard back. The delegate is held weakly; a shown alert is kept
// by its window.
class UIAlertView : public UIView {
public:
    static constexpr CGFloat BoxWidth = 270;
    static constexpr CGFloat ButtonHeight = 44;

    // `initWithTitle:message:delegate:cancelButtonTitle:`; the cancel button has index 0.
    static std::shared_ptr<UIAlertView> create(std::string title, std::string message,
                                               std::weak_ptr<UIAlertViewDelegate> delegate,
                                               std::string cancelButtonTitle);
    std::string className() const override { return "UIAlertView"; }
    const SelectorTable& selectorTable() const override;

    const std::string& title() const;
    const std::string& message() const;
    std::shared_ptr<UIAlertViewDelegate> delegate() const { return m_delegate.lock(); }

    // Over the key window; logged and ignored when there is none or the alert is shown already.
    void show();
    bool isVisible() const { return window() != nullptr; }

    void layoutSubviews() override;

private:
    UIAlertView(std::string title, std::string message, std::weak_ptr<UIAlertViewDelegate> delegate,
                std::string cancelButtonTitle);
    void buttonTapped();

    std::weak_ptr<UIAlertViewDelegate> m_delegate;
    std::shared_ptr<UIView> m_box;
    std::shared_ptr<UILabel> m_titleLabel;
    std::shared_ptr<UILabel> m_messageLabel;
    std::shared_ptr<UIView> m_separator;
    std::shared_ptr<UIButton> m_button;
    KeyboardAside m_keyboardAside;
};

} // namespace zembu
