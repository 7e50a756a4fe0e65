/*
 * Runs the second home screen: a round avatar, a number field for the account, and a content view
 * twice the screen's width holding the service list with the purchase panel beside it. Tapping a
 * list row hands that row's products to the panel and slides the content left; the panel's back
 * row calls switchPurchase to slide it home. The account is kept in the standard defaults under
 * AccountKey, and the field, the avatar and the panel's free order all read it from there.
 * updateOnlineParams adds the free-offer row once the online status is on.
 */
#include "app/HomeController.h"

#include "External/RKAlertView/RKCustomAlertView.h"
#include "Utils/Log.h"
#include "Utils/RKEnv.h"
#include "Utils/UIColor+Zembu.h"
#include "app/CardIndexCell.h"
#include "app/CardPurchaseTableView.h"
#include "app/Constants.h"
#include "app/RecordText.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/ImageLoading.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UIToolbar.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace zembu {

namespace {

constexpr char CellIdentifier[] = "CardIndexCell";
constexpr char Placeholder[] = "点击输入QQ";
constexpr char FreeRowTitle[] = "QQ圈圈赞全部99+(首次免费)";
constexpr CGFloat AvatarSize = 60;

// The products a tap on each row gives the panel, by row index.
std::vector<CardProductId> productsOfRow(int row) {
    switch (row) {
    case 0:
        return {CardProductId::QQZan1000, CardProductId::QQZan4000, CardProductId::QQZan8000};
    case 1:
        return {CardProductId::QQRenqi2000, CardProductId::QQRenqi5000, CardProductId::QQRenqi10000};
    case 2:
        return {CardProductId::QQShuo2000, CardProductId::QQShuo5000, CardProductId::QQShuo10000};
    case 3:
        return {CardProductId::QQZhuye2000, CardProductId::QQZhuye5000, CardProductId::QQZhuye10000};
    case 4:
        return {CardProductId::QQQuanRate, CardProductId::QQQuan};
    default:
        return {};
    }
}

// A signed 64-bit decimal integer: one optional "+" or "-", then ASCII digits only, in range.
std::optional<std::int64_t> parseInteger(std::string_view text) {
    // The characters are checked by hand because from_chars accepts a leading "-" but not "+". So
    // "+42" passes the check, loses its "+" and parses to 42, while "4 2" and "+-1" are rejected.
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    if (digits.empty() || !std::ranges::all_of(digits, [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    if (text.front() == '+')
        text.remove_prefix(1);
    std::int64_t value = 0;
    // A value outside the 64-bit range makes from_chars report an error. "99999999999999999999"
    // therefore gives no value rather than a clipped one.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::int64_t savedNumber() {
    // The standard defaults return 0 for a key that was never set, and callers treat 0 as no saved
    // number.
    return NSUserDefaults::standardUserDefaults()->integerForKey(AccountKey());
}

} // namespace

std::shared_ptr<HomeController> HomeController::create() {
    return std::shared_ptr<HomeController>(new HomeController);
}

const SelectorTable& HomeController::selectorTable() const {
    static const SelectorTable table(
        &UIViewController::selectorTable(),
        {{"updateOnlineParams", SelectorTable::method(&HomeController::updateOnlineParams)},
         {"loadAvatar", SelectorTable::method(&HomeController::loadAvatar)},
         {"switchPurchase", SelectorTable::method(&HomeController::switchPurchase)},
         {"editNum:", SelectorTable::method(&HomeController::editNum)},
         {"cancelNumberPad:", SelectorTable::method(&HomeController::cancelNumberPad)},
         {"doneWithNumberPad:", SelectorTable::method(&HomeController::doneWithNumberPad)}});
    return table;
}

std::shared_ptr<HomeController> HomeController::self() {
    return std::static_pointer_cast<HomeController>(shared_from_this());
}

void HomeController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(UIColorFromHex(0x1D1D26));
    auto background = UIImageView::create(UIImage::imageNamed("background.png"));
    background->setAlpha(0.7);
    root->addSubview(background);
    background->layoutConstraints([&](LayoutConstraintBuilder& layout) { layout.edges.equalTo(root); });

    // The order matters. addNumField anchors the field below the avatar's holder, and addContent
    // anchors the content below the field. The observer is registered last, once the list it
    // updates exists.
    addAvatar();
    addNumField();
    addContent();
    NSNotificationCenter::defaultCenter().addObserver(self(), "updateOnlineParams",
                                                      kOnlineConfigDidFinishedNotification);
}

void HomeController::addAvatar() {
    auto root = view();
    auto holder = UIView::create();
    // A radius of half the 60-point size, together with clipping, makes the holder a circle. A tap
    // on it opens the number pad through editNum.
    holder->layer()->setCornerRadius(AvatarSize / 2);
    holder->setClipsToBounds(true);
    holder->addGestureRecognizer(UITapGestureRecognizer::create(self(), "editNum:"));
    root->addSubview(holder);
    holder->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.size.equalTo(CGSize{AvatarSize, AvatarSize});
        layout.centerX.equalTo(root);
        layout.top.equalTo(root).offset(64);
    });

    m_avatarImageView = UIImageView::create();
    holder->addSubview(m_avatarImageView);
    m_avatarImageView->layoutConstraints(
        [&](LayoutConstraintBuilder& layout) { layout.edges.equalTo(holder); });
    loadAvatar();
}

void HomeController::addNumField() {
    auto root = view();
    auto holder = m_avatarImageView->superview();
    m_numField = UITextField::create();
    // Only a positive saved number is shown; 0 leaves the placeholder in view.
    if (auto number = savedNumber(); number >= 1)
        m_numField->setText(std::to_string(number));
    m_numField->setTextAlignment(NSTextAlignment::Center);
    m_numField->setTextColor(UIColor::whiteColor());
    m_numField->setFont(UIFont::fontWithName("Avenir-Book", 16));
    m_numField->setAttributedPlaceholder(
        NSAttributedString(Placeholder, NSAttributes{.font = {}, .foregroundColor = UIColor::whiteColor()}));
    m_numField->setKeyboardType(UIKeyboardType::NumberPad);
    m_numField->setDelegate(self());
    root->addSubview(m_numField);
    m_numField->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.top.equalTo(holder->bottomAnchor()).offset(10);
        layout.height.equalTo(18);
        layout.width.equalTo(root);
        layout.left.equalTo(root);
    });

    // The toolbar's actions reach this controller's cancelNumberPad and doneWithNumberPad through
    // its selector table.
    auto toolbar = UIToolbar::create({0, 0, ScreenWidth(), 50});
    toolbar->setItems({UIBarButtonItem::create("取消", UIBarButtonItemStyle::Plain, self(), "cancelNumberPad:"),
                       UIBarButtonItem::createSystemItem(UIBarButtonSystemItem::FlexibleSpace),
                       UIBarButtonItem::create("保存", UIBarButtonItemStyle::Done, self(), "doneWithNumberPad:")});
    m_numField->setInputAccessoryView(toolbar);
}

// The list and the panel side by side in a view twice the screen's width. Constraints place it
// vertically only: horizontally it keeps the frame it is given, starting at x 0, so that
// `switchPurchase` can move it by its frame.
void HomeController::addContent() {
    auto root = view();
    m_contentView = UIView::create({0, 0, 2 * ScreenWidth(), 0});
    root->addSubview(m_contentView);
    m_contentView->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.top.equalTo(m_numField->bottomAnchor()).offset(20);
        layout.bottom.equalTo(root);
    });

    m_tableData = std::vector<std::string>{"QQ名片赞", "QQ空间人气", "QQ空间说说赞", "QQ空间主页赞"};
    // This runs before the list exists so the free row can be in the data from the start. The
    // reload inside it is skipped while m_tableView is null.
    updateOnlineParams();

    m_tableView = UITableView::create();
    m_tableView->setDelegate(self());
    m_tableView->setDataSource(self());
    m_tableView->setTableFooterView(UIView::create({0, 0, ScreenWidth(), 44}));
    m_tableView->setBackgroundColor(UIColor::clearColor());
    m_tableView->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    m_contentView->addSubview(m_tableView);
    m_tableView->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.top.equalTo(m_contentView);
        layout.left.equalTo(m_contentView);
        layout.bottom.equalTo(root);
        layout.width.equalTo(ScreenWidth());
    });

    m_purchaseView = CardPurchaseTableView::create();
    m_purchaseView->setController(self());
    m_purchaseView->setDelegate(m_purchaseView);
    m_purchaseView->setDataSource(m_purchaseView);
    m_contentView->addSubview(m_purchaseView);
    m_purchaseView->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.top.equalTo(m_contentView);
        // The panel starts one screen width to the right, off screen until the content view is
        // shifted.
        layout.left.equalTo(m_contentView).offset(ScreenWidth());
        layout.bottom.equalTo(root);
        layout.width.equalTo(ScreenWidth());
    });
}

void HomeController::viewDidAppear(bool) {
    if (auto tabs = tabBarController())
        tabs->navigationItem()->setTitle(AppName());
    // The back button has no target or action; it only sets the title that pushed screens show for
    // going back.
    navigationItem()->setBackBarButtonItem(UIBarButtonItem::create("首页", UIBarButtonItemStyle::Plain, nullptr, ""));
}

void HomeController::updateOnlineParams() {
    // The find check keeps repeated notifications from adding the free row twice.
    if (!RKEnv::sharedInstance()->status() || !m_tableData)
        return;
    if (std::ranges::find(*m_tableData, FreeRowTitle) != m_tableData->end())
        return;
    m_tableData->push_back(FreeRowTitle);
    if (m_tableView)
        m_tableView->reloadData();
}

void HomeController::loadAvatar() {
    // The avatar service's address of the saved number, built like the records tab's.
    auto url = NSURL::URLWithString(avatarAddress(std::to_string(savedNumber())));
    // The log shows the address, or "nil" when no URL could be made from it.
    log.debug("重载头像" + (url ? "Optional(" + url->absoluteString() + ")" : std::string("nil")));
    showRemoteImage(m_avatarImageView, url, UIImage::imageNamed("default_avatar.jpeg"));
}

void HomeController::switchPurchase() {
    // This toggles between the two positions. On a 375-point screen, x 0 becomes -375 to show the
    // panel, and any other x returns to 0.
    UIView::animateWithDuration(0.5, [&] {
        CGRect frame = m_contentView->frame();
        frame.origin.x = frame.origin.x == 0 ? -ScreenWidth() : 0;
        m_contentView->setFrame(frame);
    });
}

void HomeController::editNum(const Id&) {
    m_numField->becomeFirstResponder();
}

void HomeController::cancelNumberPad(const Id&) {
    if (auto number = savedNumber(); number >= 1)
        m_numField->setText(std::to_string(number));
    else
        m_numField->setPlaceholder(Placeholder);
    m_numField->resignFirstResponder();
}

void HomeController::doneWithNumberPad(const Id&) {
    auto number = parseInteger(m_numField->text());
    if (!number)
        return; // the pad stays open and nothing is saved
    m_numField->resignFirstResponder();
    // Any number that parseInteger accepts is stored, and the avatar then reloads for it.
    NSUserDefaults::standardUserDefaults()->setInteger(*number, AccountKey());
    loadAvatar();
}

int HomeController::tableView_numberOfRowsInSection(UITableView&, int) {
    // The list has no rows until addContent sets m_tableData.
    return m_tableData ? int(m_tableData->size()) : 0;
}

std::shared_ptr<UITableViewCell> HomeController::tableView_cellForRowAtIndexPath(UITableView& tableView,
                                                                                 const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<CardIndexCell>(tableView.dequeueReusableCellWithIdentifier(CellIdentifier));
    if (!cell)
        cell = CardIndexCell::create(UITableViewCellStyle::Default, CellIdentifier);
    cell->setTitle(m_tableData->at(indexPath.row()));
    return cell;
}

CGFloat HomeController::tableView_heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return CardIndexCell::getHeight();
}

CGFloat HomeController::tableView_heightForHeaderInSection(UITableView&, int section) {
    // Section 0 gets no header height; any other section gets a 20-point band from
    // viewForHeaderInSection.
    return section == 0 ? 0 : 20;
}

std::shared_ptr<UIView> HomeController::tableView_viewForHeaderInSection(UITableView& tableView, int) {
    auto header = UIView::create({0, 0, tableView.bounds().width(), 20});
    header->setBackgroundColor(UIColorFromHex(0xF8F8F8));
    return header;
}

void HomeController::tableView_didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    // An empty field stops the tap: an alert with OK and Cancel is shown, and the panel is left as
    // it was.
    if (m_numField->text().empty()) {
        auto dialog = RKCustomAlertView::create();
        dialog->setButtonTitles(std::vector<std::string>{"OK", "Cancel"});
        dialog->show();
        return;
    }
    m_purchaseView->setCards(productsOfRow(indexPath.row()));
    // The panel is reloaded before it slides in, so it never shows the previous row's products.
    m_purchaseView->reloadData();
    switchPurchase();
}

} // namespace zembu
