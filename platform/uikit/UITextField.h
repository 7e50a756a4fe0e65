#pragma once

#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/TextLayout.h"
#include "platform/uikit/UIControl.h"

#include <memory>
#include <optional>
#include <string>

namespace zembu {

class UITextField;

class UITextFieldDelegate {
public:
    // The return key: true lets the field handle it (it inserts nothing either way).
    virtual bool textFieldShouldReturn(UITextField& textField) { return true; }

protected:
    ~UITextFieldDelegate() = default;
};

// A one-line text entry. A tap makes it first responder, which brings up the keyboard stand-in
// with the input accessory view above it; typing goes to the first responder. Shows its text, or
// its placeholder while the text is empty, centred vertically.
class UITextField : public UIControl, public UIKeyInput {
public:
    static std::shared_ptr<UITextField> create(const CGRect& frame = {});
    std::string className() const override { return "UITextField"; }

    const std::string& text() const { return m_text; }
    void setText(std::string text);
    // The plain placeholder; setting it replaces an attributed one.
    std::string placeholder() const;
    void setPlaceholder(std::string placeholder);
    const std::optional<NSAttributedString>& attributedPlaceholder() const { return m_attributedPlaceholder; }
    void setAttributedPlaceholder(std::optional<NSAttributedString> placeholder);
    const UIFont& font() const { return m_font; }
    void setFont(const UIFont& font);
    const UIColor& textColor() const { return m_textColor; }
    void setTextColor(const UIColor& colour) { m_textColor = colour; }
    NSTextAlignment textAlignment() const { return m_textAlignment; }
    void setTextAlignment(NSTextAlignment alignment) { m_textAlignment = alignment; }
    void setKeyboardType(UIKeyboardType type) { m_keyboardType = type; }
    void setKeyboardAppearance(UIKeyboardAppearance appearance) { m_keyboardAppearance = appearance; }
    void setInputAccessoryView(std::shared_ptr<UIView> view) { m_inputAccessoryView = std::move(view); }
    std::shared_ptr<UITextFieldDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UITextFieldDelegate> delegate) { m_delegate = std::move(delegate); }

    // UIKeyInput
    void insertText(std::string_view text) override;
    void deleteBackward() override;
    bool hasText() const override { return !m_text.empty(); }
    void clearText() override { setText({}); }
    UIKeyboardType keyboardType() const override { return m_keyboardType; }
    UIKeyboardAppearance keyboardAppearance() const override { return m_keyboardAppearance; }

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    std::shared_ptr<UIView> inputAccessoryView() const override { return m_inputAccessoryView; }
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;

    CGSize intrinsicContentSize() const override;

    // Its text, or its placeholder while it is empty.
    std::vector<ShownText> shownTexts() const override {
        std::string shown = m_text.empty() ? placeholder() : m_text;
        return shown.empty() ? std::vector<ShownText>{} : std::vector<ShownText>{{std::move(shown), bounds()}};
    }

protected:
    explicit UITextField(const CGRect& frame);
    void drawLayerContent(GraphicsContext& context, const CGRect& rect) const override;

private:
    std::string m_text;
    std::string m_placeholder;
    std::optional<NSAttributedString> m_attributedPlaceholder;
    UIFont m_font = UIFont::systemFontOfSize(17);
    UIColor m_textColor = UIColor::blackColor();
    NSTextAlignment m_textAlignment = NSTextAlignment::Natural;
    UIKeyboardType m_keyboardType = UIKeyboardType::Default;
    UIKeyboardAppearance m_keyboardAppearance = UIKeyboardAppearance::Default;
    std::shared_ptr<UIView> m_inputAccessoryView;
    std::weak_ptr<UITextFieldDelegate> m_delegate;
};

} // namespace zembu
