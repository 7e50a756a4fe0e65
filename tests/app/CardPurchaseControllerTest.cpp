/*
 * Drives the purchase form for one service end to end: which rows, options, title and button it
 * shows, how it refuses a short account or a service with no products, and how a valid account
 * becomes a store payment for the selected product. It also follows the rate offer, which posts
 * one free order to the cards endpoint, opens the store page and marks the user rated.
 * PurchaseFormFixture supplies the navigation, window, event loop, test server and online
 * parameters; the store's payment queue, the opened URLs and the rated flag are shared state that
 * tests read before and after a tap. Tests that push several forms pop each one before pushing the
 * next.
 */
#include "Utils/DeviceManager.h"
#include "Utils/OrderOutbox.h"
#include "Utils/RKUserDefaults.h"
#include "platform/foundation/NSURL.h"
#include "platform/storekit/SKPaymentQueue.h"
#include "platform/storekit/SandboxStore.h"
#include "platform/uikit/UIApplication.h"

#include "PurchaseFormFixture.h"
#include "support/ReadOnlyFolder.h"

namespace zembu {
namespace {

// The endpoint path the free order is posted to, matched against what the test server received.
constexpr const char* CardsPath = "/api/v1/cards/";

class CardPurchaseControllerTest : public testing::PurchaseFormFixture {
protected:
    // A form for `cardType` with `account` in its field, as the user leaves it before paying.
    std::shared_ptr<CardPurchaseController> formWithAccount(CardType cardType, const std::string& account) {
        auto form = pushForm(cardType);
        form->inputCell()->inputField()->setText(account);
        return form;
    }
    // A tap on the footer button, whatever its title.
    void tapPayButton(CardPurchaseController& form) {
        // The pay button is the first subview of the table footer; it is tapped at its centre in
        // window coordinates, so its title does not matter.
        auto button = form.tableView()->tableFooterView()->subviews().front();
        window->tap(button->convertRect(button->bounds(), nullptr).center());
    }

    static std::vector<std::shared_ptr<SKPaymentTransaction>> transactions() {
        // The default queue keeps transactions across forms and rows, so tests compare counts from
        // before a tap with counts after it.
        return SKPaymentQueue::defaultQueue()->transactions();
    }
    // The overlays of the payment coordinator, which shows them on the key window's root screen.
    std::vector<std::string> coordinatorOverlayTexts() const {
        std::vector<std::string> texts;
        // Overlays from the payment coordinator are looked for on the navigation's view, while the
        // form's own overlays are looked for on the form's view, which keeps the two apart.
        for (const auto& overlay : visibleOverlays(*navigation->view()))
            texts.push_back(overlay->labelText());
        return texts;
    }
    static std::vector<std::string> openedURLs() {
        std::vector<std::string> urls;
        for (const auto& url : UIApplication::sharedApplication()->openedURLs())
            urls.push_back(url->absoluteString());
        return urls;
    }
};

TEST_F(CardPurchaseControllerTest, RowsOptionsTitleAndButtonByServiceAndOffer) {
    using enum CardProductId;
    struct Case {
        const char* name;
        CardType cardType;
        // A null value leaves the online parameters unset, so the form is built as if no reply had
        // come yet.
        nlohmann::json params; // null: no reply yet
        bool rated;
        std::vector<CardProductId> products;
        const char* title;
        const char* button;
    };
    // Status 1 with Apple listed is the offer: QQQuan then shows only the free product and the
    // "去好评" button, unless the user is already rated.
    const nlohmann::json offer = {{"status", 1}, {"payments", {"apple"}}};
    const Case cases[] = {
        {"手机名片赞", CardType::QQZan, nullptr, false, {QQZan1000, QQZan4000, QQZan8000}, "手机名片赞", "支付"},
        {"空间人气", CardType::QQRenqi, offer, false, {QQRenqi2000, QQRenqi5000, QQRenqi10000}, "QQ空间人气", "支付"},
        {"说说赞", CardType::QQShuo, nullptr, false, {QQShuo2000, QQShuo5000, QQShuo10000}, "QQ说说赞", "支付"},
        {"主页赞", CardType::QQZhuye, nullptr, false, {QQZhuye2000, QQZhuye5000, QQZhuye10000}, "空间主页赞", "支付"},
        {"圈圈赞 with the offer", CardType::QQQuan, offer, false, {QQQuanRate}, "圈圈赞99+(免费)", "去好评"},
        {"圈圈赞 without the offer", CardType::QQQuan, nullptr, false, {QQQuan}, "圈圈赞99+", "支付"},
        {"圈圈赞 once rated", CardType::QQQuan, offer, true, {QQQuan}, "圈圈赞99+", "支付"},
        {"no products", CardType::KuaiShouFen, nullptr, false, {}, "快手粉丝", "支付"},
    };
    for (const auto& row : cases) {
        // Reset on every row because an earlier row may have set parameters, and a form reads them
        // when it is built.
        RKEnv::sharedInstance()->onlineParams.reset();
        if (!row.params.is_null())
            RKEnv::sharedInstance()->onlineParams = JsonValue(row.params);
        RKUserDefaults::setRated(row.rated);
        auto form = pushForm(row.cardType);
        auto table = form->tableView();
        // The free look is told by the button text alone; it decides both the row count and
        // whether the payment row is shown.
        bool free = row.button == std::string("去好评");

        EXPECT_EQ(form->numberCell()->cardProductIds(), row.products) << row.name;
        std::optional<CardProductId> last;
        // The form preselects the last product, and selects nothing when there are no products.
        if (!row.products.empty())
            last = row.products.back();
        EXPECT_EQ(form->numberCell()->selectedProductId(), last) << row.name;
        EXPECT_EQ(form->navigationItem()->title(), row.title) << row.name;
        EXPECT_TRUE(shows(row.title)) << row.name;
        EXPECT_TRUE(shows(row.button)) << row.name;
        EXPECT_EQ(shows("支付方式"), !free) << row.name << ": the payment row";

        // 20 of header, rows of 74, 140 (quantity) and 74, then 100 of footer.
        ASSERT_EQ(table->visibleCells().size(), free ? 2u : 3u) << row.name;
        // Row 1 starts below the 20 of header and the 74 of row 0: 20 + 74 = 94.
        EXPECT_EQ(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)), (CGRect{0, 94, 375, 140}))
            << row.name;
        // 20 + 74 + 140 + 74 + 100 = 408 with the payment row; 20 + 74 + 140 + 100 = 334 without
        // it.
        EXPECT_DOUBLE_EQ(table->contentSize().height, free ? 334 : 408) << row.name;
        auto button = table->tableFooterView()->subviews().front();
        // The button is inset 20 on each side of the 375-point width: 375 - 40 = 335 wide.
        EXPECT_EQ(button->frame(), (CGRect{20, 50, 335, 55})) << row.name;
        // Popped so that the next row pushes a fresh form built from its own parameters.
        navigation->popViewControllerAnimated(false);
    }
}

TEST_F(CardPurchaseControllerTest, ARowTapNeitherHighlightsNorSelects) {
    auto form = pushForm(CardType::QQZan);
    auto cell = form->inputCell();
    auto touched = window->hitTest(cell->convertPoint({10, 10}, nullptr), nullptr);
    // Checked first so that a row which did not stay unhighlighted cannot be hidden by a touch
    // landing elsewhere.
    ASSERT_TRUE(touched && touched->isDescendantOfView(cell.get())) << "the touch lands in the row";
    window->touchDown(cell->convertPoint({10, 10}, nullptr));
    EXPECT_FALSE(cell->isHighlighted());
    window->touchUp(cell->convertPoint({10, 10}, nullptr));
    EXPECT_FALSE(form->tableView()->indexPathForSelectedRow());
}

TEST_F(CardPurchaseControllerTest, AShortAccountShowsTheOverlayForASecondThenFocusesTheField) {
    // The empty, four-character and third account are each refused by the length check before any
    // payment is tried.
    for (const char* account : {"", "1234", "abce\xCC\x81"}) {
        auto form = formWithAccount(CardType::QQZan, account);
        auto field = form->inputCell()->inputField();
        tapPayButton(*form);
        auto overlays = visibleOverlays(*form->view());
        ASSERT_EQ(overlays.size(), 1u) << account;
        EXPECT_EQ(overlays[0]->mode(), ProgressOverlayMode::Text);
        EXPECT_EQ(overlays[0]->labelText(), "请输入正确的帐号");

        // At 0.99 seconds the overlay is still there and the field is not yet focused; only at the
        // full second does the overlay go and the field take the number pad.
        loop().runFor(0.99);
        EXPECT_EQ(visibleOverlays(*form->view()).size(), 1u) << account;
        EXPECT_NE(window->firstResponder(), field) << account;
        loop().runFor(0.01);
        EXPECT_TRUE(visibleOverlays(*form->view()).empty()) << account;
        EXPECT_EQ(window->firstResponder(), field) << account << ": the number pad comes up";

        settle();
        // settle lets any late work run, so an empty queue and no coordinator overlay show that
        // the refusal stopped the payment entirely.
        EXPECT_TRUE(transactions().empty()) << account << ": nothing paid";
        EXPECT_TRUE(coordinatorOverlayTexts().empty()) << account;
        // The pad is dismissed before popping so the next form starts with no first responder.
        field->resignFirstResponder();
        navigation->popViewControllerAnimated(false);
    }
}

// The overlay takes the touches under it, so the second action comes from elsewhere than a finger.
TEST_F(CardPurchaseControllerTest, TwoQuickActionsShowTwoOverlaysEachForItsOwnSecond) {
    auto form = formWithAccount(CardType::QQZan, "1234");
    tapPayButton(*form);
    loop().runFor(0.5);
    // The pay action is called directly half a second after the first tap, since the first overlay
    // blocks touches; each overlay then lasts its own second, so one is left at 1.0 and none at
    // 1.5.
    form->performSelector("purchase:");
    EXPECT_EQ(visibleOverlays(*form->view()).size(), 2u);
    loop().runFor(0.5);
    EXPECT_EQ(visibleOverlays(*form->view()).size(), 1u);
    loop().runFor(0.5);
    EXPECT_TRUE(visibleOverlays(*form->view()).empty());
}

TEST_F(CardPurchaseControllerTest, AValidAccountPaysForTheSelectedProductThroughTheChosenChannel) {
    struct Case {
        const char* name;
        CardType cardType;
        std::optional<int> tappedOption;
        std::string account;
        const char* storeProduct;
    };
    const Case cases[] = {
        {"untouched options: the last", CardType::QQZan, std::nullopt, "12345", "8000zan"},
        {"the first option", CardType::QQZan, 0, "12345", "1000zan"},
        {"the account exactly as typed", CardType::QQShuo, 1, "abcd\xC3\xA9", "5000shuoshuo"},
        {"圈圈赞 without the offer", CardType::QQQuan, std::nullopt, "123456789", "qqzan"},
    };
    // Set once for every row; the queue therefore grows across rows, which is why the count before
    // each tap is kept.
    SandboxStore::setOutcome(StoreOutcome::Deferred); // the payments stay in the queue, unposted
    for (const auto& row : cases) {
        auto form = formWithAccount(row.cardType, row.account);
        if (row.tappedOption) {
            // A tapped option replaces the preselected last one, so the first row pays for 8000zan
            // and the second for 1000zan.
            auto option = form->numberCell()->select()->cardProductCells()[*row.tappedOption];
            window->tap(option->convertRect(option->bounds(), nullptr).center());
        }
        // Without online parameters the switch offers Apple only: the store channel.
        ASSERT_EQ(form->purchaseCell()->purchaseSwitch()->purchaseType(), PurchaseType::Apple);
        auto before = transactions().size();
        tapPayButton(*form);
        // The payment reaches the queue asynchronously, so the test runs the loop until it appears
        // instead of checking right after the tap.
        ASSERT_TRUE(runUntil([&] { return transactions().size() > before; })) << row.name << ": nothing paid";
        auto payment = transactions().back()->payment();
        EXPECT_EQ(payment->productIdentifier, row.storeProduct) << row.name;
        // The account goes to the store as the application username, byte for byte, including
        // non-ASCII text.
        EXPECT_EQ(payment->applicationUsername, row.account) << row.name;
        EXPECT_TRUE(visibleOverlays(*form->view()).empty()) << row.name << ": the form itself shows nothing";
        // Three seconds lets the coordinator's overlay finish before the form is popped, so it
        // does not cover the next row.
        loop().runFor(3); // the coordinator's loading overlay goes
        navigation->popViewControllerAnimated(false);
    }
}

TEST_F(CardPurchaseControllerTest, AServiceWithoutProductsShowsAShortOverlayAndPaysNothing) {
    SandboxStore::setPayments(StorePayments::Refused); // a store payment would be refused at once, visibly
    auto form = formWithAccount(CardType::YingKeFen, "12345");
    tapPayButton(*form);
    auto overlays = visibleOverlays(*form->view());
    ASSERT_EQ(overlays.size(), 1u);
    // This refusal is the form's own overlay, and it goes after one second as the short-account
    // overlay does.
    EXPECT_EQ(overlays[0]->labelText(), "暂无可购买的商品");
    EXPECT_TRUE(coordinatorOverlayTexts().empty()) << "the coordinator was not asked to pay";
    settle();
    EXPECT_TRUE(transactions().empty());
    loop().runFor(1.0);
    EXPECT_TRUE(visibleOverlays(*form->view()).empty());
    // No product is not an account problem, so the field is not focused afterwards.
    EXPECT_FALSE(window->firstResponder()) << "the account is fine: no number pad";
}

TEST_F(CardPurchaseControllerTest, TheRateOfferPostsOneFreeOrderAndOpensTheStorePage) {
    auto& server = startServer();
    // Apple and Alipay are both offered, yet the form still takes the free path for QQQuan.
    receiveOnlineParams({{"status", 1}, {"payments", {"apple", "alipay"}}});
    auto form = formWithAccount(CardType::QQQuan, "12345");
    tapPayButton(*form);

    // Checked right after the tap, without running the loop: the flag is set and the store page
    // opened at once, while the order is posted later.
    EXPECT_TRUE(RKUserDefaults::rated());
    EXPECT_EQ(openedURLs(), std::vector<std::string>{Settings::current()->storePageURL});
    ASSERT_TRUE(runUntil([&] { return !server.receivedRequests().empty(); }));
    settle();
    auto received = server.receivedRequests();
    ASSERT_EQ(received.size(), 1u) << received.dump();
    EXPECT_EQ(received[0]["path"], CardsPath);
    // The free order carries card type 200, a balance of 6 and a count of 0, with a transaction id
    // made of the device id plus "-rateQuan".
    EXPECT_EQ(received[0]["record"], (nlohmann::json{{"device_id", DeviceManager::sharedManager().deviceId()},
                                                     {"card_type", 200},
                                                     {"account", "12345"},
                                                     {"n_balance", 6},
                                                     {"n_count", 0},
                                                     {"transaction_id",
                                                      DeviceManager::sharedManager().deviceId() + "-rateQuan"}}));
    EXPECT_TRUE(transactions().empty()) << "no payment";

    // The open form keeps its offer look; its next tap pays for the free product through the
    // switch of the payment row the table no longer shows (Apple, by the switch's hidden choice).
    EXPECT_TRUE(shows("去好评"));
    // The switch's choice is set by hand because the row that shows it is gone; the tap then pays
    // for the "rate" product through the store and opens no second store page.
    form->purchaseCell()->purchaseSwitch()->setPurchaseType(PurchaseType::Apple);
    tapPayButton(*form);
    ASSERT_TRUE(runUntil([] { return !transactions().empty(); }));
    EXPECT_EQ(transactions().back()->payment()->productIdentifier, "rate");
    EXPECT_EQ(openedURLs().size(), 1u);

    // A new form no longer offers it.
    navigation->popViewControllerAnimated(false);
    auto next = pushForm(CardType::QQQuan);
    // Once rated, a new form offers only the paid QQQuan product and shows the payment row again.
    EXPECT_EQ(next->numberCell()->cardProductIds(), std::vector<CardProductId>{CardProductId::QQQuan});
    EXPECT_TRUE(shows("支付"));
    EXPECT_TRUE(shows("支付方式"));
}

TEST_F(CardPurchaseControllerTest, TheRateOfferStaysUntilItsOrderIsKeptOnTheDeviceOrTaken) {
    auto& server = startServer();
    // The server answers the free order with an error, and the read-only orders folder means the
    // order cannot be stored on the device either.
    server.setFault("json500");
    receiveOnlineParams({{"status", 1}, {"payments", {"apple", "alipay"}}});
    std::filesystem::create_directories(dataFolder() / "orders");
    testing::ReadOnlyFolder readOnly(dataFolder() / "orders");
    // The test cannot make its case without a read-only folder, so it is skipped rather than
    // failed.
    if (!readOnly.holds())
        GTEST_SKIP() << "this machine cannot make a folder read-only";

    tapPayButton(*formWithAccount(CardType::QQQuan, "12345"));
    EXPECT_EQ(openedURLs().size(), 1u);
    ASSERT_TRUE(runUntil([&] { return !server.receivedRequests().empty(); }));
    settle();
    // With the order neither stored nor accepted, the rated flag stays false, so the offer is
    // still made.
    EXPECT_FALSE(RKUserDefaults::rated()) << "the order is neither kept nor taken: still offered";

    server.setFault("none");
    // With the fault cleared, a resend gets the order accepted and the flag becomes true.
    OrderOutbox::shared()->resend();
    EXPECT_TRUE(runUntil([] { return RKUserDefaults::rated(); })) << "taken";
}

TEST_F(CardPurchaseControllerTest, AnOfferArrivingAfterTheFormWasMadeTakesTheFreePath) {
    startServer();
    auto form = formWithAccount(CardType::QQQuan, "12345");
    ASSERT_TRUE(shows("支付"));
    receiveOnlineParams({{"status", 1}, {"payments", {"apple"}}});
    // The table counted three rows; the third, asked for now, is an empty row of its own.
    auto third = form->tableView_cellForRowAtIndexPath(*form->tableView(), NSIndexPath::indexPathForRow(2, 0));
    ASSERT_TRUE(third);
    EXPECT_NE(third, form->purchaseCell());
    // The form's own row list now has two entries, matching the free look, even though the table
    // has not reloaded.
    EXPECT_EQ(form->cells().size(), 2u);
    tapPayButton(*form);
    EXPECT_TRUE(RKUserDefaults::rated());
    EXPECT_EQ(openedURLs().size(), 1u);
    settle();
    // The tap took the free path: rated, store page opened, and no store payment.
    EXPECT_TRUE(transactions().empty());
}

TEST_F(CardPurchaseControllerTest, CreationOtherThanForAServiceStops) {
    // Each initializer other than the per-service one aborts the process with the message matched
    // here.
    EXPECT_DEATH(CardPurchaseController::initWithStyle(UITableViewStyle::Plain),
                 "Use of unimplemented initializer 'init\\(style:\\)' for class 'Zembu.CardPurchaseController'");
    EXPECT_DEATH(CardPurchaseController::initWithNibName_bundle(),
                 "Use of unimplemented initializer 'init\\(nibName:bundle:\\)' for class 'Zembu.CardPurchaseController'");
    EXPECT_DEATH(CardPurchaseController::initWithCoder(), "init\\(coder:\\) has not been implemented");
}

} // namespace
} // namespace zembu
