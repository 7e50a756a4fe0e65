// Whole-app scenarios of orders that the server did not take at first: the built app run headless
// over several launches against the local app server on loopback, whose replies break on demand.
// Each order must end up on the server once, without the user doing anything more.
#include "support/AppScenarioFixture.h"
#include "support/SetAsideCopies.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <regex>

namespace zembu {
namespace {

constexpr const char* DeviceId = "0D3C5E7A-2B4F-4C6D-8E9F-A1B2C3D4E5F6";
constexpr const char* CardsPath = "/api/v1/cards/";
constexpr const char* BmobPath = "/api/v1/purchase/bmob_sign";

// A launch that only lets the app do what it does by itself, until the server has answered all it
// sent.
constexpr const char* PlainLaunch = "wait-text QQ业务\nwait-replies\nquit\n";
// The purchase form's free order claimed for 12345, once the online parameters offer it (the
// server's --status 1): the form made ready, then the claim, whose post is answered.
constexpr const char* OpenTheFreeOfferForm =
    "wait-text 圈圈赞99+(免费)\ntap-text 圈圈赞99+(免费)\nwait-text 去好评\n"
    "tap-text 请输入帐号\ntype 12345\ntap-text 保存\n";
constexpr const char* ClaimTheFreeOrder = "tap-text 去好评\nwait-replies\nquit\n";
const std::vector<std::string> FreeOfferOn = {"--status", "1", "--payments", "apple,alipay"};
// The store pays for the form's product once the form is ready (the 4000 one, ¥12): its sheet
// shows for the second the store takes, then the order the purchase posts gets its answer.
constexpr const char* PayInTheStore = "tap-text 支付\nwait-text ¥12.00\nwait 1\nwait-replies\n";

class OrderDeliveryScenarioTest : public testing::AppScenarioFixture {
protected:
    OrderDeliveryScenarioTest() : AppScenarioFixture(DeviceId) {}

    // The records rows the server lists for a device (this one unless told): one a kept order.
    nlohmann::json recordsRows(const std::string& device = DeviceId) const {
        httplib::Client client("127.0.0.1", server->port());
        auto reply = client.Get(std::string(CardsPath) + "?device_id=" + device);
        return reply ? nlohmann::json::parse(reply->body).value("data", nlohmann::json()) : nlohmann::json();
    }

    // The store's unfinished transactions, the outbox's kept orders, the orders set aside as
    // refused for good, and the records of store orders posted and not finished.
    nlohmann::json storeTransactions() const { return keptIn("storekit/transactions.json", "transactions"); }
    nlohmann::json outbox() const { return keptIn("orders/outbox.json", "orders"); }
    nlohmann::json refusedOrders() const { return keptIn("orders/refused.json", "orders"); }
    nlohmann::json storeRecords() const { return keptIn("orders/store-records.json", "records"); }

    // Runs the script under strace, which ends the app with SIGKILL at its first rename onto `file`
    // (an absolute path); the run. strace knows a rename by its first path only, the temporary
    // file JsonFile writes first, "<file>.tmp-<pid>": with -D the app keeps the pid of the shell
    // that starts strace, so the shell can name it.
    testing::AppRun runKilledAtFirstRenameOnto(const std::filesystem::path& file, const std::string& script) {
        app->launcher = {"sh", "-c",
                         "exec strace -D -f -qq -o /dev/null -e trace=rename "
                         "-e inject=rename:signal=KILL:when=1 -P \"$0.tmp-$$\" \"$@\"",
                         file.string()};
        auto result = app->run(script);
        app->launcher.clear();
        return result;
    }

private:
    // The list under `key` in a file of the data directory; empty when there is no such file.
    nlohmann::json keptIn(const std::string& file, const std::string& key) const {
        auto document = JsonFile::load(app->dataFolder() / file);
        return document.is_object() && document.contains(key) ? document[key] : nlohmann::json::array();
    }
};

TEST_F(OrderDeliveryScenarioTest, AStorePurchaseTheServerDidNotTakeStaysUnfinishedAndTheNextLaunchPostsIt) {
    struct Case {
        const char* name;
        const char* fault; // none: the server is down
    };
    for (const auto& row : {Case{"200 with HTML", "html"}, Case{"200 with an empty body", "empty"},
                            Case{"the server down", nullptr}}) {
        SCOPED_TRACE(row.name);
        freshInstall();
        startServer();
        if (row.fault)
            server->setFault(row.fault);
        else
            server->stop(); // its port answers nothing
        // Without online parameters the store is the only channel.
        run(formWith4000("苹果") + PayInTheStore + "quit\n");
        auto transactionId = lastTransactionIdentifier();
        auto kept = storeTransactions();
        ASSERT_EQ(kept.size(), 1u) << "unfinished";
        EXPECT_EQ(kept[0]["state"], 1) << "purchased";

        if (row.fault)
            server->setFault("none");
        else
            startServer();
        server->clearReceivedRequests();
        run(PlainLaunch);
        auto orders = received(CardsPath);
        ASSERT_EQ(orders.size(), 1u) << received().dump();
        EXPECT_EQ(orders[0]["record"], order("12345", 100, 12, 4000, transactionId));
        EXPECT_EQ(storeTransactions(), nlohmann::json::array()) << "finished";
    }
}

TEST_F(OrderDeliveryScenarioTest, BmobAndFreeOrdersTheServerDidNotTakeArePostedAtTheNextLaunchOnly) {
    struct Case {
        const char* name;
        std::vector<std::string> serverFlags;
        std::vector<std::string> appFlags;
        std::string before; // the order made ready: the server breaks then
        std::string after;  // the order, to its answer
        const char* fault;
        const char* path;
        nlohmann::json record; // an empty transaction id: the Bmob trade number the log names
    };
    const Case cases[] = {
        {"Bmob",
         {"--payments", "bmob,alipay,apple"},
         {},
         "bmob create ok\npayapp outcome paid\n" + formWith4000("支付宝"),
         "tap-text 支付\nwait-text 支付结果\nexpect-text 支付成功\nwait-replies\nquit\n",
         "json500",
         BmobPath,
         order("12345", 100, 12, 4000, {})},
        {"the purchase form's free order",
         FreeOfferOn,
         {},
         OpenTheFreeOfferForm,
         ClaimTheFreeOrder,
         "html",
         CardsPath,
         order("12345", 200, 6, 0, std::string(DeviceId) + "-rateQuan")},
        {"the slide-over panel's free order",
         {"--status", "1", "--payments", "alipay,apple"},
         {"--root", "second-home", "--screen", "320x568@2"},
         "wait-text QQ圈圈赞全部99+(首次免费)\ntap 160 94\ntype 12345\ntap-text 保存\n",
         // The server closes a connection idle for a second: the order goes on a new one. (On a
         // kept-alive one that the server drops unanswered, libcurl would send the post again.)
         // The panel slides over in half a second.
         "wait-replies\nwait 1.2\ntap-text QQ圈圈赞全部99+(首次免费)\nwait 0.5\n"
         "tap-text 圈圈赞全部99+ (五星好评领取)\nwait-replies\nquit\n",
         "drop",
         CardsPath,
         order("12345", 200, 6, 0, "rateQuan")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        freshInstall();
        startServer(row.serverFlags);
        auto first = runBreakingTheServerOnceReady(row.before, row.fault, row.after, row.appFlags);
        auto expected = row.record;
        std::smatch trade;
        if (expected["transaction_id"] == "") {
            ASSERT_TRUE(std::regex_search(first.errors, trade, std::regex("bmob: ([0-9a-f]{32})")))
                << first.errors;
            expected["transaction_id"] = trade[1].str();
        }
        ASSERT_EQ(received(row.path).size(), 1u) << received().dump();
        EXPECT_EQ(received(row.path)[0]["fault"], row.fault);
        EXPECT_EQ(outbox().size(), 1u) << "kept";

        server->setFault("none");
        server->clearReceivedRequests();
        run(PlainLaunch);
        auto orders = received(row.path);
        ASSERT_EQ(orders.size(), 1u) << received().dump();
        EXPECT_EQ(orders[0]["record"], expected);
        EXPECT_EQ(outbox(), nlohmann::json::array());

        server->clearReceivedRequests();
        run(PlainLaunch);
        EXPECT_TRUE(received(row.path).empty()) << "taken: not posted again";
    }
}

// The server gets the order twice: the slow post, whose reply never reaches the app that quit,
// and the post of the relaunch, which it must acknowledge without keeping the order again.
TEST_F(OrderDeliveryScenarioTest, ASlowReplyThenQuitThenARelaunchLeavesOneOrderOnTheServer) {
    struct Case {
        const char* name;
        std::vector<std::string> serverFlags;
        std::string before; // the order made ready: the server turns slow then
        std::string after;  // quits 0.3 s after its order is sent, while the server holds it
        const char* path;
        bool newDevice; // the advertising-identifier file removed before the relaunch
    };
    const auto storePurchase = "tap-text 苹果\ntap-text 支付\nwait-text ¥12.00\nwait 1.3\nquit\n";
    const Case cases[] = {
        {"store purchase", {"--payments", "apple,alipay"}, formWith4000(), storePurchase, CardsPath, false},
        {"Bmob order",
         {"--payments", "bmob,alipay,apple"},
         "bmob create ok\n" + formWith4000(),
         "tap-text 支付\nwait 0.3\nquit\n",
         BmobPath,
         false},
        // "Become a new device", or a damaged identifier file: the order keeps the first device id.
        {"store purchase, then a new device",
         {"--payments", "apple,alipay"},
         formWith4000(),
         storePurchase,
         CardsPath,
         true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        freshInstall();
        startServer(row.serverFlags);
        runBreakingTheServerOnceReady(row.before, "delay:1000", row.after);
        testing::eventually([&] { return !received(row.path).empty(); });
        ASSERT_EQ(received(row.path).size(), 1u) << "the slow post, kept by now";
        if (row.newDevice)
            std::filesystem::remove(app->dataFolder() / "advertising-identifier.json");

        server->setFault("none");
        run(PlainLaunch);
        auto posts = received(row.path);
        ASSERT_EQ(posts.size(), 2u) << received().dump();
        EXPECT_EQ(posts[0]["record"], posts[1]["record"]);
        EXPECT_EQ(posts[1]["record"]["device_id"], DeviceId);
        EXPECT_EQ(storeTransactions(), nlohmann::json::array()) << "finished";
        EXPECT_EQ(outbox(), nlohmann::json::array());
        EXPECT_TRUE(storeRecords().empty()) << storeRecords().dump();
        EXPECT_EQ(recordsRows().size(), 1u) << recordsRows().dump();
        if (row.newDevice) {
            auto newId =
                JsonFile::load(app->dataFolder() / "advertising-identifier.json")["advertisingIdentifier"];
            ASSERT_TRUE(newId.is_string());
            ASSERT_NE(newId, DeviceId);
            EXPECT_EQ(recordsRows(newId).size(), 0u) << "kept once, as the first device's";
        }
    }
}

TEST_F(OrderDeliveryScenarioTest,
       AFreeOrderQueuedBehindABmobOrderRefusedForGoodIsTakenAndTheRefusedOneSetAside) {
    // A Bmob order the server refuses with 400 (a card type outside the catalogue), left at the
    // head of the outbox by an earlier launch.
    auto refused = order("12345", 999, 12, 4000, "0123456789abcdef0123456789abcdef");
    JsonFile::save(app->dataFolder() / "orders" / "outbox.json",
                   {{"orders", {{{"route", BmobPath}, {"record", refused}}}}});
    startServer(FreeOfferOn);
    // The free order's own post is not taken: it waits behind the Bmob order.
    runBreakingTheServerOnceReady(OpenTheFreeOfferForm, "html", ClaimTheFreeOrder);
    auto kept = outbox();
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back()["record"]["transaction_id"], std::string(DeviceId) + "-rateQuan");

    server->setFault("none");
    server->clearReceivedRequests();
    run("wait-text "
        "QQ业务\nwait-replies\nbackground\nforeground\nbackground\nforeground\nwait-replies\nquit\n");
    auto freeOrders = received(CardsPath);
    ASSERT_EQ(freeOrders.size(), 1u) << received().dump();
    EXPECT_EQ(freeOrders[0]["record"], order("12345", 200, 6, 0, std::string(DeviceId) + "-rateQuan"));
    EXPECT_EQ(recordsRows().size(), 1u) << "taken";
    EXPECT_LE(received(BmobPath).size(), 1u) << "the refused order is not posted again";
    EXPECT_EQ(outbox(), nlohmann::json::array());
    EXPECT_EQ(refusedOrders(),
              nlohmann::json::array({{{"route", BmobPath}, {"record", refused}, {"status", 400}}}));
}

TEST_F(OrderDeliveryScenarioTest,
       AnEndAtTheFirstWriteOfTheOutboxLeavesTheFreeOrderOnTheServerOrStillOffered) {
    startServer(FreeOfferOn);
    auto outboxFile = std::filesystem::absolute(app->dataFolder() / "orders" / "outbox.json");
    auto killed =
        runKilledAtFirstRenameOnto(outboxFile, std::string(OpenTheFreeOfferForm) + ClaimTheFreeOrder);
    EXPECT_EQ(killed.exitStatus, 128 + SIGKILL) << "strace is installed by scripts/install-deps.sh\n"
                                                << killed.errors;
    ASSERT_FALSE(std::filesystem::exists(outboxFile)) << "ended at the write";
    bool written = false;
    for (const auto& entry : std::filesystem::directory_iterator(outboxFile.parent_path()))
        written |= entry.path().filename().string().starts_with("outbox.json.tmp-");
    EXPECT_TRUE(written) << "ended at the rename, once the temporary file was written";

    // The relaunch claims the offer again, for the account saved before the end, if it is still
    // there; it must end with the order on the server, once.
    auto relaunch = app->run("wait-text 圈圈赞99+(免费)\ntap-text 圈圈赞99+(免费)\nwait-text 去好评\n"
                             "expect-text 12345\ntap-text 去好评\nwait-replies\nquit\n");
    bool offered = relaunch.exitStatus == 0;
    EXPECT_TRUE(offered || !received(CardsPath).empty()) << "neither on the server nor offered: lost\n"
                                                         << relaunch.errors;
    EXPECT_EQ(recordsRows().size(), 1u) << recordsRows().dump();
}

TEST_F(OrderDeliveryScenarioTest, AnOutboxEntryNested100000DeepIsSetAsideAsItWasAndTheGoodOrderPostedOnce) {
    // A free order left in the outbox by an earlier launch, next to an entry nested 100,000 deep.
    auto freeOrder = order("12345", 200, 6, 0, std::string(DeviceId) + "-rateQuan");
    auto kept = nlohmann::json{{"route", CardsPath}, {"record", freeOrder}};
    auto text =
        R"({"orders": [)" + kept.dump() + "," + std::string(100000, '[') + std::string(100000, ']') + "]}";
    auto outboxFile = app->dataFolder() / "orders" / "outbox.json";
    std::filesystem::create_directories(outboxFile.parent_path());
    std::ofstream(outboxFile) << text;
    startServer();

    run(PlainLaunch);
    run(PlainLaunch);
    auto posts = received(CardsPath);
    ASSERT_EQ(posts.size(), 1u) << received().dump();
    EXPECT_EQ(posts[0]["record"], freeOrder);
    EXPECT_EQ(outbox(), nlohmann::json::array());
    auto setAside = testing::setAsideCopies(outboxFile);
    ASSERT_EQ(setAside.size(), 1u);
    EXPECT_EQ(setAside[0].size(), text.size());
    EXPECT_TRUE(setAside[0] == text) << "the bytes the file was";
}

TEST_F(OrderDeliveryScenarioTest, AStorePostNotTakenIsTakenOnAReturnToTheForegroundOnceTheServerIsBack) {
    startServer();
    server->setFault("html"); // the online parameters too: the store is the only channel
    // The purchase's post, not taken; the server is back before the return to the foreground.
    auto serverBack = [&] {
        testing::eventually([&] { return !received(CardsPath).empty(); });
        server->setFault("none");
    };
    auto result = app->runInTwoParts(formWith4000("苹果") + PayInTheStore, serverBack,
                                     "background\nforeground\nwait-replies\nquit\n");
    EXPECT_EQ(result.exitStatus, 0) << result.errors;

    auto posts = received(CardsPath);
    ASSERT_EQ(posts.size(), 2u) << received().dump();
    EXPECT_EQ(posts[0]["fault"], "html");
    EXPECT_EQ(posts[1]["record"], order("12345", 100, 12, 4000, lastTransactionIdentifier()));
    EXPECT_EQ(storeTransactions(), nlohmann::json::array()) << "finished";
    EXPECT_TRUE(storeRecords().empty()) << storeRecords().dump();
}

} // namespace
} // namespace zembu
