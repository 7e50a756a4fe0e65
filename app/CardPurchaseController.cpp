/*
 * The purchase form for one card type. The constructor makes the account, quantity and
 * payment-method rows once and keeps them, and `cells()` chooses which of them the table shows.
 * The footer button reaches `purchase()` through the selector table. `purchase()` checks the
 * account, then either claims the free rate offer through the order outbox and opens the store
 * page, or passes the account, the chosen product and the payment type to PaymentManager. Problems
 * appear as a one-second text overlay.
 */
#include "app/CardPurchaseController.h"

#include "Utils/Delay.h"
#include "Utils/DeviceManager.h"
#include "Utils/Log.h"
#include "Utils/NetworkManager.h"
#include "Utils/OrderOutbox.h"
#include "Utils/PaymentManager.h"
#include "Utils/RKEnv.h"
#include "Utils/RKUserDefaults.h"
#include "Utils/UIColor+Zembu.h"
#include "app/AccountText.h"
#include "app/Constants.h"
#include "app/Settings.h"
#include "platform/clients/progressoverlay/ProgressOverlay.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"

namespace zembu {

namespace {

// The quantity row, at index 1, is taller than the others to fit its control.
constexpr CGFloat QuantityRowHeight = 140;
constexpr CGFloat RowHeight = 74;
// How long an overlay stays before it fades and its follow-up runs.
constexpr double OverlaySeconds = 1.0;

// The free order of the rate offer: the price it stands for, and no count.
constexpr std::int64_t RateOrderBalance = 6;
constexpr std::int64_t RateOrderCount = 0;

// Used only for the debug log line: any type other than Apple is logged as Alipay.
const char* name(PurchaseType type) {
    return type == PurchaseType::Apple ? "Apple" : "Alipay";
}

} // namespace

std::shared_ptr<CardPurchaseController> CardPurchaseController::create(CardType cardType) {
    return std::shared_ptr<CardPurchaseController>(new CardPurchaseController(cardType));
}

void CardPurchaseController::initWithStyle(UITableViewStyle) {
    fatalUnimplementedInitializer("CardPurchaseController", "init(style:)");
}

void CardPurchaseController::initWithNibName_bundle() {
    fatalUnimplementedInitializer("CardPurchaseController", "init(nibName:bundle:)");
}

void CardPurchaseController::initWithCoder() { fatalInitCoderNotImplemented(); }

CardPurchaseController::CardPurchaseController(CardType cardType)
    : UITableViewController(UITableViewStyle::Plain), m_cardType(cardType) {
    // The rows are made once and returned as the same instances for the life of the form. They are
    // never dequeued or reused.
    m_inputCell = CardPurchaseInputCell::create();
    m_inputCell->imgView()->setImage(UIImage::imageNamed("purchase_number.png"));
    m_inputCell->titleLabel()->setText("QQ号");
    // Pre-fills the account field with the saved QQ account, when one exists.
    if (auto account = RKUserDefaults::qqAccount())
        m_inputCell->inputField()->setText(*account);

    m_numberCell = CardPurchaseNumberCell::create();
    m_numberCell->imgView()->setImage(UIImage::imageNamed("purchase_count.png"));
    m_numberCell->titleLabel()->setText("数量");
    // The product list is fixed here, from the offer state at construction. Later changes to the
    // offer do not reach this row.
    m_numberCell->setCardProductIds(cardProductIds());

    m_purchaseCell = CardPurchaseSwitchCell::create();
    m_purchaseCell->imgView()->setImage(UIImage::imageNamed("purchase_shuo.png"));
    m_purchaseCell->titleLabel()->setText("支付方式");
}

const SelectorTable& CardPurchaseController::selectorTable() const {
    // The key must match the action name that the footer button registers in `viewDidLoad`.
    static const SelectorTable table(&UITableViewController::selectorTable(),
                                     {{"purchase:", SelectorTable::method(&CardPurchaseController::purchase)}});
    return table;
}

bool CardPurchaseController::offersRateForFree() const {
    // Re-evaluated on every call, so the answer can change while the form is on screen.
    return m_cardType == CardType::QQQuan && RKEnv::sharedInstance()->showsRateForFree();
}

std::vector<CardProductId> CardPurchaseController::cardProductIds() const {
    using enum CardProductId;
    switch (m_cardType) {
    case CardType::QQZan:
        return {QQZan1000, QQZan4000, QQZan8000};
    case CardType::QQQuan:
        // While the free offer is on, this card type has a single product: the rate product.
        return {offersRateForFree() ? QQQuanRate : QQQuan};
    case CardType::QQRenqi:
        return {QQRenqi2000, QQRenqi5000, QQRenqi10000};
    case CardType::QQShuo:
        return {QQShuo2000, QQShuo5000, QQShuo10000};
    case CardType::QQZhuye:
        return {QQZhuye2000, QQZhuye5000, QQZhuye10000};
    case CardType::KuaiShouFen:
    case CardType::KuaiShouLike:
    case CardType::KuaiShouPlay:
    case CardType::YingKeFen:
        // These types have no products on this form and get an empty list.
        break;
    }
    return {};
}

std::vector<std::shared_ptr<CardPurchaseBaseCell>> CardPurchaseController::cells() const {
    // Read on each call, so the row count and the rows themselves follow the current offer state.
    if (offersRateForFree())
        return {m_inputCell, m_numberCell}; // the free offer needs no payment method
    return {m_inputCell, m_numberCell, m_purchaseCell};
}

void CardPurchaseController::viewDidLoad() {
    navigationItem()->setTitle(zembu::title(m_cardType));
    auto table = tableView();
    table->setBackgroundColor(UIColorFromHex(0x1D1D26));
    table->setScrollEnabled(false);
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    // An empty 20-point header pushes the first row down from the navigation bar.
    table->setTableHeaderView(UIView::create({0, 0, ScreenWidth(), 20}));

    auto background = UIImageView::create(UIImage::imageNamed("background.png"));
    background->setFrame({0, 0, ScreenWidth(), ScreenHeight()});
    // The background image is dimmed to 70% over the table's dark colour.
    background->setAlpha(0.7);
    table->setBackgroundView(background);

    auto footer = UIView::create({0, 0, ScreenWidth(), 100});
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setTitle(offersRateForFree() ? "去好评" : "支付");
    button->setTitleColor(UIColor::whiteColor());
    button->titleLabel()->setTextAlignment(NSTextAlignment::Center);
    button->titleLabel()->setFont(UIFont::fontWithName("Avenir-Book", 16));
    button->setBackgroundColor(UIColorFromHex(0x8C88FF));
    // Sends "purchase:" to the controller on each touch-up inside the button.
    button->addTarget(shared_from_this(), "purchase:", UIControlEvents::TouchUpInside);
    footer->addSubview(button);
    // 55 high from 50 down: it reaches 5 points past the footer.
    button->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.left.equalTo(*footer).offset(20);
        layout.right.equalTo(*footer).offset(-20);
        layout.top.equalTo(*footer).offset(50);
        layout.height.equalTo(55);
    });
    table->setTableFooterView(footer);
}

void CardPurchaseController::purchase(const Id&) {
    // The account is read from the field at tap time, not from the saved value.
    const auto account = m_inputCell->inputField()->text();
    if (!isAcceptableAccount(account)) {
        // Then the number pad comes up for another try.
        return showBriefly("请输入正确的帐号",
                           [field = m_inputCell->inputField()] { field->becomeFirstResponder(); });
    }

    // The free offer skips the payment type and the quantity.
    if (offersRateForFree())
        return claimRateOffer(account);

    auto type = m_purchaseCell->purchaseSwitch()->purchaseType();
    log.debug(std::string("准备支付 支付方式: ") + name(type));
    // Absent when the number row has no product to offer, as for the card types without products.
    auto productId = m_numberCell->selectedProductId();
    if (!productId) {
        log.warning("no product to pay for on the form of card type " + std::to_string(rawValue(m_cardType)));
        return showBriefly("暂无可购买的商品");
    }
    // The completion ignores both of its arguments, so this form shows nothing when the payment
    // ends.
    PaymentManager::sharedManager()->pay(account, *productId, type, [](const auto&, const auto&) {});
}

void CardPurchaseController::showBriefly(const std::string& text, std::function<void()> afterwards) {
    // The overlay covers the form's own view.
    auto overlay = ProgressOverlay::showOn(view(), ProgressOverlayAnimation::Fade);
    overlay->setMode(ProgressOverlayMode::Text);
    overlay->setLabelText(text);
    // Keeps the overlay and the form until it has run, also when the form has left the screen.
    auto self = std::static_pointer_cast<CardPurchaseController>(shared_from_this());
    // After `OverlaySeconds`, the overlay fades out and then `afterwards` runs, if one was given.
    delay(OverlaySeconds, [overlay, self, afterwards = std::move(afterwards)] {
        overlay->hide(ProgressOverlayAnimation::Fade);
        if (afterwards)
            afterwards();
    });
}

// The offer goes once its order is safe (kept on the device, or taken): ended in between, the
// process leaves the offer in place, never an order lost. Claimed twice, the order has the same
// transaction id, which the server keeps once.
void CardPurchaseController::claimRateOffer(const std::string& account) {
    // The callback marks the user as rated. The store page opens right away, without waiting for
    // that callback.
    OrderOutbox::shared()->post(
        OrderRoute::Cards,
        NetworkManager::orderRecord(CardType::QQQuan, account, RateOrderBalance, RateOrderCount,
                                    DeviceManager::sharedManager().deviceId() + "-rateQuan"),
        [] { RKUserDefaults::setRated(true); });
    UIApplication::sharedApplication()->openURL(NSURL::URLWithString(Settings::current()->storePageURL));
}

int CardPurchaseController::tableView_numberOfRowsInSection(UITableView&, int) {
    // Follows `cells()` at the moment of asking: 2 rows while the offer is on, 3 otherwise.
    return static_cast<int>(cells().size());
}

std::shared_ptr<UITableViewCell> CardPurchaseController::tableView_cellForRowAtIndexPath(UITableView&,
                                                                                         const NSIndexPath& indexPath) {
    auto rows = cells();
    // A row in range gets the form's kept cell for that position.
    if (indexPath.row() >= 0 && static_cast<std::size_t>(indexPath.row()) < rows.size())
        return rows[indexPath.row()];
    // The offer turned on between the count and this request: an empty row until the form goes.
    auto blank = UITableViewCell::create();
    blank->setBackgroundColor(UIColor::clearColor());
    return blank;
}

CGFloat CardPurchaseController::tableView_heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    // Row 1 is the quantity row in both layouts, so it always gets 140 points and every other row
    // gets 74.
    return indexPath.row() == 1 ? QuantityRowHeight : RowHeight;
}

} // namespace zembu
