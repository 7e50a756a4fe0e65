#pragma once

#include "platform/uikit/UIView.h"

#include <memory>

namespace zembu {

class UIButton;

// The keyboard stand-in: 216 points high at the bottom of the window while a text responder is
// first responder (the window places it). Its keys are buttons that type into that responder:
// the number pad has 1-9, 0 and delete; the other types a letter keyboard with space and return.
class UIKeyboard : public UIView {
public:
    static constexpr CGFloat Height = 216;
    static std::shared_ptr<UIKeyboard> create(UIKeyboardType type, UIKeyboardAppearance appearance, CGFloat width);
    std::string className() const override { return "UIKeyboard"; }
    const SelectorTable& selectorTable() const override;

    UIKeyboardType type() const { return m_type; }
    UIKeyboardAppearance appearance() const { return m_appearance; }
    void setInput(const std::shared_ptr<UIResponder>& input) { m_input = input; }

    void layoutSubviews() override;

private:
    UIKeyboard(UIKeyboardType type, UIKeyboardAppearance appearance, CGFloat width);
    void addKeys();
    void typeKey(const std::shared_ptr<UIButton>& key);

    UIKeyboardType m_type;
    UIKeyboardAppearance m_appearance;
    std::weak_ptr<UIResponder> m_input;
    std::vector<std::vector<std::shared_ptr<UIButton>>> m_rows;
};

} // namespace zembu
