/*
 * Drives the purchase panel that slides in beside the home list; the panel is its own data source
 * and delegate. setUp registers for the online-configuration notification and installs an empty
 * header. updateOnlineParams then adds the payment switch and the payee footer as the online flags
 * allow. The rows come from m_cards plus a single back row. A tap on the back row asks the owning
 * HomeController to slide back. A tap on the free rate product posts the free order through the
 * order outbox and opens the store page.
 */
#include "app/CardPurchaseTableView.h"

#include "Utils/NetworkManager.h"
#include "Utils/OrderOutbox.h"
#include "Utils/RKEnv.h"
#include "Utils/UIColor+Zembu.h"
#include "app/CardPurchaseCell.h"
#include "app/Constants.h"
#include "app/HomeController.h"
#include "app/PurchaseSwitch.h"
#include "app/Settings.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"

#include <string>

namespace zembu {

namespace {

constexpr char CellIdentifier[] = "CardPurchaseCell";
// Standard defaults: the panel's free order has been posted. Not the purchase form's "Rated".
constexpr char IsRatedKey[] = "isRated";
// Section 0 lists the products; this section holds only the back row.
constexpr int BackSection = 1;
constexpr CGFloat HeaderHeight = 40;
constexpr CGFloat FooterHeight = 80;
// The free order: the price it stands for, and no count.
constexpr std::int64_t FreeOrderBalance = 6;
constexpr std::int64_t FreeOrderCount = 0;

// The footer note is a label inset 20 points on each side with unlimited lines, so the text wraps
// inside the 80-point band.
std::shared_ptr<UIView> payeeNote() {
    auto footer = UIView::create({0, 0, ScreenWidth(), FooterHeight});
    auto label = UILabel::create({20, 0, ScreenWidth() - 40, FooterHeight});
    label->setText("注: 收款方为青禾云帆科技有限公司(第三方支付服务商)。付款后任务会自动进行, "
                   "如有问题通过`设置-反馈建议`联系");
    label->setTextColor(UIColorFromHex(0x68676E));
    label->setFont(UIFont::fontWithName("Avenir-Book", 12));
    label->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    label->setNumberOfLines(0);
    footer->addSubview(label);
    return footer;
}

} // namespace

std::shared_ptr<CardPurchaseTableView> CardPurchaseTableView::create() {
    auto panel = std::shared_ptr<CardPurchaseTableView>(new CardPurchaseTableView);
    panel->setUp();
    return panel;
}

void CardPurchaseTableView::initWithFrame_style(const CGRect&, UITableViewStyle) {
    fatalUnimplementedInitializer("CardPurchaseTableView", "init(frame:style:)");
}

void CardPurchaseTableView::initWithCoder() { fatalInitCoderNotImplemented(); }

CardPurchaseTableView::CardPurchaseTableView() : UITableView(CGRect{}, UITableViewStyle::Plain) {
    setBackgroundColor(UIColor::clearColor());
    setSeparatorStyle(UITableViewCellSeparatorStyle::None);
}

const SelectorTable& CardPurchaseTableView::selectorTable() const {
    static const SelectorTable table(
        &UITableView::selectorTable(),
        {{"updateOnlineParams", SelectorTable::method(&CardPurchaseTableView::updateOnlineParams)}});
    return table;
}

// The observer registration needs the panel shared first.
void CardPurchaseTableView::setUp() {
    // Registration uses shared_from_this, which is why create calls setUp only after the panel is
    // shared.
    NSNotificationCenter::defaultCenter().addObserver(shared_from_this(), "updateOnlineParams",
                                                      kOnlineConfigDidFinishedNotification);
    auto header = UIView::create({0, 0, ScreenWidth(), HeaderHeight});
    // The switch is made and sized here but stays out of the header until updateOnlineParams finds
    // the status on.
    m_purchaseSwitch = PurchaseSwitch::create();
    m_purchaseSwitch->setFrame({0, 0, ScreenWidth(), HeaderHeight});
    setTableHeaderView(header);
}

void CardPurchaseTableView::updateOnlineParams() {
    auto env = RKEnv::sharedInstance();
    // Both conditions must hold. Once the switch is cleared, the header stays empty even while the
    // status is on.
    if (env->status() && m_purchaseSwitch) {
        m_purchaseSwitch->selectAlipay(nullptr);
        if (auto header = tableHeaderView())
            header->addSubview(m_purchaseSwitch);
    }
    // Each notification with this flag on builds a fresh note and replaces the footer.
    if (env->showBmob())
        setTableFooterView(payeeNote());
}

int CardPurchaseTableView::tableView_numberOfRowsInSection(UITableView&, int section) {
    // Every section other than the back section shows the products, which is how section 0 gets
    // its rows.
    return section == BackSection ? 1 : int(m_cards.size());
}

CGFloat CardPurchaseTableView::tableView_heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return CardPurchaseCell::getHeight();
}

std::shared_ptr<UITableViewCell> CardPurchaseTableView::tableView_cellForRowAtIndexPath(UITableView& tableView,
                                                                                        const NSIndexPath& indexPath) {
    // Both sections share one cell class and identifier. A dequeued cell is reused whatever it
    // showed before, and only its title is changed.
    auto cell = std::dynamic_pointer_cast<CardPurchaseCell>(tableView.dequeueReusableCellWithIdentifier(CellIdentifier));
    if (!cell)
        cell = CardPurchaseCell::create(UITableViewCellStyle::Default, CellIdentifier);
    if (indexPath.section() == BackSection)
        cell->setTitle("返回");
    else
        cell->setTitle(title(m_cards.at(indexPath.row())));
    return cell;
}

void CardPurchaseTableView::tableView_didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    if (indexPath.section() == BackSection) {
        // The controller is held weakly, so once it is gone the back tap does nothing.
        if (auto controller = m_controller.lock())
            controller->switchPurchase();
        return;
    }
    // The bounds check stops a tap from reading past the end when m_cards shrank without a reload.
    // Products other than the rate offer do nothing here.
    if (std::size_t(indexPath.row()) < m_cards.size() && m_cards[indexPath.row()] == CardProductId::QQQuanRate)
        claimFreeOrder();
}

void CardPurchaseTableView::claimFreeOrder() {
    auto defaults = NSUserDefaults::standardUserDefaults();
    if (!defaults->boolForKey(IsRatedKey)) {
        // Remembered once the order is safe (kept on the device, or else taken): a process ended in
        // between leaves the offer in place. Claimed twice, the order has the same transaction id,
        // which the server keeps once.
        auto account = std::to_string(defaults->integerForKey(AccountKey()));
        OrderOutbox::shared()->post(
            OrderRoute::Cards,
            NetworkManager::orderRecord(CardType::QQQuan, account, FreeOrderBalance, FreeOrderCount, "rateQuan"),
            [] { NSUserDefaults::standardUserDefaults()->setBool(true, IsRatedKey); });
    }
    // The store page opens on every tap, whether or not the order was already claimed.
    UIApplication::sharedApplication()->openURL(NSURL::URLWithString(Settings::current()->storePageURL));
}

} // namespace zembu
