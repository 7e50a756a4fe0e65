/*
 * Tests the panel that lists card products with a back row below them, on its own with no owner,
 * acting as its own delegate and data source. Online parameters reach it through
 * receiveOnlineParams: a status of 1 puts the purchase switch in its header for good, and
 * show_bmob true builds its payee-note footer. Its one active row, the free rate row, posts a free
 * order to the test server once per installation under the isRated key, and opens the store page
 * on every tap. Order requests, opened URLs and NSUserDefaults keys are shared state, so tests
 * count what was there before a tap or clear the keys first.
 */
#include "app/CardPurchaseTableView.h"

#include "Utils/OrderOutbox.h"
#include "Utils/RKUserDefaults.h"
#include "app/CardPurchaseCell.h"
#include "app/PurchaseSwitch.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"
#include "support/ReadOnlyFolder.h"
#include "tests/app/SecondHomeFixture.h"

namespace zembu {
namespace {

// The note text is matched whole, so any change to the footer's wording must be made here too.
constexpr char PayeeNote[] =
    "注: 收款方为青禾云帆科技有限公司(第三方支付服务商)。付款后任务会自动进行, 如有问题通过`设置-反馈建议`联系";

// A panel on its own, filling the window, with no owner.
class CardPurchaseTableViewTest : public testing::SecondHomeFixture {
protected:
    void SetUp() override {
        SecondHomeFixture::SetUp();
        panel = CardPurchaseTableView::create();
        // The panel is its own delegate and data source, so the tests exercise its own row and tap
        // handling with nothing in front of it.
        panel->setDelegate(panel);
        panel->setDataSource(panel);
        panel->setFrame(window->bounds());
        window->addSubview(panel);
    }

    void showCards(std::vector<CardProductId> cards) {
        panel->setCards(std::move(cards));
        // Cards are set and the table is reloaded, then the window lays out, so visibleCells and
        // frames reflect the new list.
        panel->reloadData();
        window->layoutIfNeeded();
    }
    std::vector<std::string> storePagesOpened() const {
        std::vector<std::string> opened;
        for (const auto& url : UIApplication::sharedApplication()->openedURLs())
            opened.push_back(url->absoluteString());
        return opened;
    }
    // The store page comes from the test server's base URL, so the check does not rely on a fixed
    // host.
    std::string storePage() const { return server.baseURL() + "/store"; }

    std::shared_ptr<CardPurchaseTableView> panel;
};

TEST_F(CardPurchaseTableViewTest, TheHeaderIsAnEmptyBandUntilTheStatusIsOnThenHoldsTheSwitchForGood) {
    const auto& header = panel->tableHeaderView();
    ASSERT_TRUE(header);
    // Before any parameters, the header is a 40-point empty band across the 320-point window, and
    // there is no footer.
    testing::expectFrame(*header, {0, 0, 320, 40});
    EXPECT_TRUE(header->subviews().empty());
    EXPECT_FALSE(panel->tableFooterView());

    receiveOnlineParams({{"status", 0}, {"payments", {"apple", "alipay"}}});
    // A status of 0 leaves the header empty even though payments are listed.
    EXPECT_TRUE(header->subviews().empty());

    struct Step {
        const char* name;
        nlohmann::json params;
        PurchaseType expected;
    };
    const Step steps[] = {
        {"status on", {{"status", 1}, {"payments", {"apple", "alipay"}}}, PurchaseType::Alipay},
        {"on again after the user chose Apple", {{"status", 1}, {"payments", {"apple", "alipay"}}}, PurchaseType::Alipay},
        // The switch's own rule runs after the panel's choice: Apple only.
        {"on, Apple only", {{"status", 1}, {"payments", {"apple"}}}, PurchaseType::Apple},
        {"off: the switch stays", {{"status", 0}, {"payments", {"apple"}}}, PurchaseType::Apple},
    };
    for (const auto& step : steps) {
        // Apple is picked before each step, so any other result afterwards comes from the arriving
        // parameters.
        panel->purchaseSwitch()->selectApple(nullptr);
        receiveOnlineParams(step.params);
        // The same header view is kept throughout; only its one subview, the switch, is added.
        EXPECT_EQ(panel->tableHeaderView(), header) << step.name;
        ASSERT_EQ(header->subviews().size(), 1u) << step.name;
        EXPECT_EQ(header->subviews().front(), panel->purchaseSwitch()) << step.name;
        EXPECT_EQ(panel->purchaseSwitch()->purchaseType(), step.expected) << step.name;
    }
    window->layoutIfNeeded();
    EXPECT_TRUE(shows("苹果"));
}

TEST_F(CardPurchaseTableViewTest, ShowBmobSetsThePayeeNoteAndAFlagOffLeavesItInPlace) {
    receiveOnlineParams({{"show_bmob", true}});
    auto footer = panel->tableFooterView();
    ASSERT_TRUE(footer);
    // The footer is 80 high across the 320-point width.
    testing::expectFrame(*footer, {0, 0, 320, 80});
    window->layoutIfNeeded();
    EXPECT_TRUE(shows(PayeeNote));

    receiveOnlineParams({{"show_bmob", false}});
    // show_bmob false leaves the existing footer in place.
    EXPECT_EQ(panel->tableFooterView(), footer);

    receiveOnlineParams({{"show_bmob", true}});
    // A later true builds a new footer instead of reusing the old one; the header stays empty
    // because no status came.
    EXPECT_NE(panel->tableFooterView(), footer); // rebuilt
    EXPECT_TRUE(panel->tableHeaderView()->subviews().empty());
}

TEST_F(CardPurchaseTableViewTest, ProductRowsThenTheBackRowAllSixtyPointsHigh) {
    struct Case {
        std::vector<CardProductId> cards;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {{}, {"返回"}},
        {{CardProductId::QQQuanRate, CardProductId::QQQuan}, {"圈圈赞全部99+ (五星好评领取)", "圈圈赞全部99+ (¥6)", "返回"}},
        {{CardProductId::QQZan1000, CardProductId::QQZan4000, CardProductId::QQZan8000},
         {"1000名片赞 (¥6)", "4000名片赞 (¥12)", "8000名片赞 (¥18)", "返回"}},
    };
    for (const auto& c : cases) {
        showCards(c.cards);
        auto cells = panel->visibleCells();
        ASSERT_EQ(cells.size(), c.texts.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            auto cell = std::dynamic_pointer_cast<CardPurchaseCell>(cells[i]);
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->titleLabel()->text(), c.texts[i]);
            // 40 of header, then 60 a row, the tile 20 in from the sides and 6 from top and bottom.
            testing::expectFrame(*cell, {0, 40 + 60 * CGFloat(i), 320, 60});
            // The tile is 20 in from each side and 6 from top and bottom: 320 - 40 = 280 wide and
            // 60 - 12 = 48 high.
            testing::expectFrame(*cell->wrapView(), {20, 6, 280, 48});
        }
    }
    // No owner: "返回" does nothing.
    tapText("返回");
}

TEST_F(CardPurchaseTableViewTest, TheRateRowPostsTheFreeOrderOncePerInstallationAndOpensTheStorePageEachTime) {
    struct Case {
        std::optional<std::int64_t> saved;
        const char* account;
    };
    // The saved account is sent as text: none saved gives "0", and a negative number keeps its
    // sign.
    const Case cases[] = {{std::nullopt, "0"}, {12345, "12345"}, {-42, "-42"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.account);
        auto defaults = NSUserDefaults::standardUserDefaults();
        // Both keys are cleared at the start of each case, so every case is a new installation.
        defaults->removeObjectForKey("isRated");
        defaults->removeObjectForKey(AccountKey());
        if (c.saved)
            defaults->setInteger(*c.saved, AccountKey());
        // The purchase form's own flag plays no part.
        RKUserDefaults::setRated(true);
        // The server keeps requests across cases, so earlier posts are counted first and the new
        // one is expected on top.
        auto ordersBefore = requestsAt("/api/v1/cards/", 0).size();
        auto pagesBefore = storePagesOpened().size();

        showCards({CardProductId::QQQuanRate, CardProductId::QQQuan});
        tapText("圈圈赞全部99+ (五星好评领取)");
        EXPECT_TRUE(defaults->boolForKey("isRated"));
        auto orders = requestsAt("/api/v1/cards/", ordersBefore + 1);
        ASSERT_EQ(orders.size(), ordersBefore + 1);
        EXPECT_EQ(orders.back().method, "POST");
        auto order = decryptedOrder(orders.back());
        EXPECT_EQ(order["card_type"], 200);
        EXPECT_EQ(order["account"], c.account);
        EXPECT_EQ(order["n_balance"], 6);
        EXPECT_EQ(order["n_count"], 0);
        // Here the transaction id is "rateQuan" with no device id in front.
        EXPECT_EQ(order["transaction_id"], "rateQuan");

        tapText("圈圈赞全部99+ (五星好评领取)");
        settle();
        // The second tap adds no order because isRated is already set, but it opens the store page
        // again, giving two new pages.
        EXPECT_EQ(requestsAt("/api/v1/cards/", 0).size(), ordersBefore + 1);
        auto pages = storePagesOpened();
        ASSERT_EQ(pages.size(), pagesBefore + 2);
        EXPECT_EQ(pages.back(), storePage());
        EXPECT_EQ(pages[pages.size() - 2], storePage());
        EXPECT_TRUE(RKUserDefaults::rated());
    }
}

TEST_F(CardPurchaseTableViewTest, AFailedFreeOrderKeepsTheFlagOpensTheStorePageAndIsPostedAgainLater) {
    // The connection is dropped, so the first post fails.
    server.reply("/api/v1/cards/", testing::CannedReply::dropConnection());
    showCards({CardProductId::QQQuanRate});
    tapText("圈圈赞全部99+ (五星好评领取)");
    auto failed = requestsAt("/api/v1/cards/", 1);
    settle();
    // The flag is still set after the failed post, and the store page opens once.
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey("isRated"));
    EXPECT_EQ(storePagesOpened(), std::vector<std::string>{storePage()});

    server.reply("/api/v1/cards/", testing::CannedReply::json(R"({"result":"ok"})"));
    OrderOutbox::shared()->resend();
    auto posts = requestsAt("/api/v1/cards/", 2);
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(decryptedOrder(posts[1])["transaction_id"], "rateQuan");
    // The resent order is the same body as the failed one.
    EXPECT_EQ(posts[1].body, failed.at(0).body);
}

TEST_F(CardPurchaseTableViewTest, TheFreeOrderIsRememberedOnlyOnceKeptOnTheDeviceOrTaken) {
    // The server answers with a 500, and the read-only orders folder keeps the order from being
    // stored on the device.
    server.reply("/api/v1/cards/", testing::CannedReply::json(R"({"error":"internal"})", 500));
    std::filesystem::create_directories(dataFolder() / "orders");
    testing::ReadOnlyFolder readOnly(dataFolder() / "orders");
    if (!readOnly.holds())
        GTEST_SKIP() << "this machine cannot make a folder read-only";

    showCards({CardProductId::QQQuanRate});
    tapText("圈圈赞全部99+ (五星好评领取)");
    requestsAt("/api/v1/cards/", 1);
    settle();
    // With the order neither stored nor accepted, isRated stays false.
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->boolForKey("isRated"))
        << "the order is neither kept nor taken: still offered";
    EXPECT_EQ(storePagesOpened(), std::vector<std::string>{storePage()});

    server.reply("/api/v1/cards/", testing::CannedReply::json(R"({"result":"ok"})"));
    OrderOutbox::shared()->resend();
    // Once the server accepts the resent order, the flag is set.
    EXPECT_TRUE(runUntil([] { return NSUserDefaults::standardUserDefaults()->boolForKey("isRated"); }))
        << "taken";
}

TEST_F(CardPurchaseTableViewTest, OtherProductRowsDoNothingWhateverThePaymentMethod) {
    receiveOnlineParams({{"status", 1}, {"payments", {"apple", "alipay"}}});
    showCards({CardProductId::QQQuan, CardProductId::QQZan1000, CardProductId::QQQuanRate});
    // Both payment types are tried, so neither one makes a paid row act.
    for (auto type : {PurchaseType::Alipay, PurchaseType::Apple}) {
        panel->purchaseSwitch()->setPurchaseType(type);
        tapText("圈圈赞全部99+ (¥6)");
        tapText("1000名片赞 (¥6)");
    }
    settle();
    // No request, no store page and no flag after all four taps show that the paid rows do nothing
    // on this panel.
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_TRUE(storePagesOpened().empty());
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->boolForKey("isRated"));

    // Taps reach the panel's rows: the free row's acts.
    tapText("圈圈赞全部99+ (五星好评领取)");
    EXPECT_EQ(storePagesOpened(), std::vector<std::string>{storePage()});
}

} // namespace
} // namespace zembu
