/*
 * A two-choice payment selector: Alipay and Apple buttons side by side, each holding an on/off
 * image and a label. setPurchaseType is the one place that stores the choice and swaps both
 * images. On setup and on each online-config notification, updateOnlineParams reads the payment
 * flags from RKEnv, shows both buttons, then hides the unsupported ones and moves the choice off
 * them. create must be used: setUp calls shared_from_this, which needs the object already owned by
 * a shared_ptr.
 */
#include "app/PurchaseSwitch.h"

#include "Utils/Log.h"
#include "Utils/RKEnv.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UILabel.h"

namespace zembu {

namespace {

constexpr char OffImage[] = "purchase_switch_off.png";
constexpr char OnImage[] = "purchase_switch_on.png";
constexpr CGFloat ChoiceWidth = 70;
constexpr CGFloat ChoiceGap = 25;

// Formats the list for the log: {Apple, Alipay} gives "[Apple, Alipay]", and an empty list gives
// "[]"; the size check puts ", " before every entry but the first.
std::string describe(const std::vector<PaymentType>& payments) {
    std::string text = "[";
    for (auto type : payments) {
        if (text.size() > 1)
            text += ", ";
        switch (type) {
        case PaymentType::IPaynow: text += "IPaynow"; break;
        case PaymentType::Apple: text += "Apple"; break;
        case PaymentType::Bmob: text += "Bmob"; break;
        case PaymentType::Alipay: text += "Alipay"; break;
        }
    }
    return text + "]";
}

} // namespace

std::shared_ptr<PurchaseSwitch> PurchaseSwitch::create() {
    auto purchaseSwitch = std::shared_ptr<PurchaseSwitch>(new PurchaseSwitch);
    purchaseSwitch->setUp();
    return purchaseSwitch;
}

// Only create builds a usable switch; this initialiser and the coder one stop the process.
void PurchaseSwitch::initWithFrame(const CGRect&) { fatalUnimplementedInitializer("PurchaseSwitch", "init(frame:)"); }

void PurchaseSwitch::initWithCoder() { fatalInitCoderNotImplemented(); }

// Chained to UIView's table so the buttons' actions and the notification reach these methods by
// name.
const SelectorTable& PurchaseSwitch::selectorTable() const {
    static const SelectorTable table(&UIView::selectorTable(),
                                     {{"selectAlipay:", SelectorTable::method(&PurchaseSwitch::selectAlipay)},
                                      {"selectApple:", SelectorTable::method(&PurchaseSwitch::selectApple)},
                                      {"updateOnlineParams", SelectorTable::method(&PurchaseSwitch::updateOnlineParams)}});
    return table;
}

// The buttons target the switch and the centre observes it, which both need it shared first.
void PurchaseSwitch::setUp() {
    // Alipay sits at the left edge and Apple 25 points to its right; with 70-point buttons, Apple
    // starts at x = 95.
    m_alipayView = addChoice("支付宝", "selectAlipay:", m_alipaySelect, nullptr, 0);
    m_appleView = addChoice("苹果", "selectApple:", m_appleSelect, m_alipayView.get(), ChoiceGap);
    // Apple is the choice until the online flags say otherwise, which updateOnlineParams checks
    // right after.
    selectApple(nullptr);
    // Held weakly by the centre: the registration ends with the switch.
    NSNotificationCenter::defaultCenter().addObserver(shared_from_this(), "updateOnlineParams",
                                                      kOnlineConfigDidFinishedNotification);
    updateOnlineParams();
}

std::shared_ptr<UIButton> PurchaseSwitch::addChoice(const char* title, const char* action,
                                                    std::shared_ptr<UIImageView>& select, const UIView* leftOf,
                                                    CGFloat left) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    // The button's action is resolved by name through this switch's selector table.
    button->addTarget(shared_from_this(), action, UIControlEvents::TouchUpInside);
    addSubview(button);
    button->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        if (leftOf)
            layout.left.equalTo(leftOf->rightAnchor()).offset(left);
        else
            layout.left.equalTo(*this).offset(left);
        layout.centerY.equalTo(*this);
        layout.width.equalTo(ChoiceWidth);
    });

    // Written through the reference into the member, so setPurchaseType can swap this image later.
    select = UIImageView::create(UIImage::imageNamed(OffImage));
    button->addSubview(select);
    select->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.size.equalTo(CGSize{15, 15});
        layout.left.equalTo(*button);
        layout.centerY.equalTo(*button);
    });

    auto label = UILabel::create();
    label->setTextAlignment(NSTextAlignment::Left);
    label->setTextColor(UIColor::whiteColor());
    label->setFont(UIFont::fontWithName("Avenir-Book", 14));
    label->setText(title);
    button->addSubview(label);
    label->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.height.equalTo(20);
        layout.left.equalTo(select->rightAnchor()).offset(10);
        layout.right.equalTo(*button);
        // Centred on the switch like the button, so labels and buttons share one line.
        layout.centerY.equalTo(*this);
    });
    return button;
}

void PurchaseSwitch::setPurchaseType(PurchaseType type) {
    m_purchaseType = type;
    // Each image is on only for its own type; any other value would leave both off.
    m_alipaySelect->setImage(UIImage::imageNamed(type == PurchaseType::Alipay ? OnImage : OffImage));
    m_appleSelect->setImage(UIImage::imageNamed(type == PurchaseType::Apple ? OnImage : OffImage));
}

void PurchaseSwitch::selectAlipay(const Id&) {
    log.debug("");
    setPurchaseType(PurchaseType::Alipay);
}

void PurchaseSwitch::selectApple(const Id&) {
    log.debug("");
    setPurchaseType(PurchaseType::Apple);
}

// Both are shown again first so an earlier hide is undone. Traced cases: Apple unsupported and
// Alipay supported selects Alipay and hides Apple; Apple supported and Alipay unsupported selects
// Apple and hides Alipay; both supported selects Alipay with both shown; neither supported hides
// both, leaving Apple selected.
void PurchaseSwitch::updateOnlineParams() {
    auto env = RKEnv::sharedInstance();
    auto payments = env->payments();
    m_appleView->setHidden(false);
    m_alipayView->setHidden(false);
    log.debug("获取到支付方式: " + describe(payments));
    if (!env->supportsApplePay()) {
        log.debug("隐藏苹果支付");
        selectAlipay(nullptr);
        m_appleView->setHidden(true);
    }
    if (env->supportsOtherPay()) {
        selectAlipay(nullptr);
    } else {
        log.debug("隐藏支付宝支付");
        selectApple(nullptr);
        m_alipayView->setHidden(true);
    }
}

} // namespace zembu
