#pragma once

#include "Utils/PaymentType.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"

#include <memory>

namespace zembu {

// The payment-method choice of the purchase form: "支付宝" (whichever non-Apple channel the online
// parameters make active) and "苹果", each a radio image with its label inside a 70-point button,
// side by side with a gap of 25. The channel rule, applied at creation and again on every
// "OnlineConfigDidFinishedNotification" while the switch lives, shows only the choices the online
// "payments" allow and resets the choice: Alipay whenever another channel is allowed, else Apple.
// Nobody is told of a change; the form reads `purchaseType` when the user pays. The owner gives
// the switch its place; the buttons take the platform's height for an empty button.
class PurchaseSwitch : public UIView {
public:
    // init()
    static std::shared_ptr<PurchaseSwitch> create();
    // Switches are made by `create()` only: the inherited initialisers stop the process.
    [[noreturn]] static void initWithFrame(const CGRect& frame);
    [[noreturn]] static void initWithCoder();

    std::string className() const override { return "PurchaseSwitch"; }
    const SelectorTable& selectorTable() const override;

    const std::shared_ptr<UIImageView>& alipaySelect() const { return m_alipaySelect; }
    const std::shared_ptr<UIImageView>& appleSelect() const { return m_appleSelect; }

    PurchaseType purchaseType() const { return m_purchaseType; }
    // Stores the choice and shows it on both radio images, on every set, also for a hidden side.
    void setPurchaseType(PurchaseType type);

    // The buttons' actions ("selectAlipay:", "selectApple:"); the sender is ignored.
    void selectAlipay(const Id& sender);
    void selectApple(const Id& sender);
    // The channel rule; the notification's selector.
    void updateOnlineParams();

private:
    PurchaseSwitch() : UIView(CGRect{}) {}
    void setUp();
    // One choice: a button with its radio image and label, placed `left` points right of `leftOf`
    // (the switch's own left edge when null).
    std::shared_ptr<UIButton> addChoice(const char* title, const char* action, std::shared_ptr<UIImageView>& select,
                                        const UIView* leftOf, CGFloat left);

    std::shared_ptr<UIImageView> m_alipaySelect;
    std::shared_ptr<UIImageView> m_appleSelect;
    std::shared_ptr<UIButton> m_appleView;
    std::shared_ptr<UIButton> m_alipayView;
    PurchaseType m_purchaseType = PurchaseType::Alipay;
};

} // namespace zembu
