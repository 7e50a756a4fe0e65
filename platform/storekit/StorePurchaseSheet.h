#pragma once

#include "platform/uikit/KeyboardAside.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <string>

namespace zembu {

class UIButton;
class UILabel;
struct SandboxProduct;

// The store's purchase confirmation: a panel at the bottom of a dimmed layer over the key
// window, with the product's title and price and the store's two choices, "取消" and "购买".
// It is up while the store's purchase dialogue runs; the sandbox store's steering, not a tap,
// decides the dialogue's outcome, so its buttons do nothing. Like an alert it takes every touch
// while it is up, and the keyboard steps aside for it.
class StorePurchaseSheet : public UIView {
public:
    static constexpr CGFloat Padding = 20;
    static constexpr CGFloat ButtonHeight = 44;

    // Over the key window; null when there is none.
    static std::shared_ptr<StorePurchaseSheet> show(const SandboxProduct& product);
    std::string className() const override { return "StorePurchaseSheet"; }

    // Takes the sheet away and brings the keyboard back.
    void dismiss();

    void layoutSubviews() override;

private:
    explicit StorePurchaseSheet(const SandboxProduct& product);

    std::shared_ptr<UIView> m_panel;
    std::shared_ptr<UILabel> m_titleLabel;
    std::shared_ptr<UILabel> m_priceLabel;
    std::shared_ptr<UIButton> m_cancelButton;
    std::shared_ptr<UIButton> m_buyButton;
    KeyboardAside m_keyboardAside;
};

} // namespace zembu
