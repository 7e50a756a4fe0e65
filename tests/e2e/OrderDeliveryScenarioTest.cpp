// Whole-app scenarios of orders that the server did not take at first: the built app run headless
// over several launches against the local app server on loopback, whose replies break on demand.
// Each order must end up on the server once, without the user doing anything more.
#include "support/AppScenarioFixture.h"

#include <future>
#include <gtest/gtest.h>
#include <httplib.h>
#include <regex>
#include <thread>

namespace zembu {
namespace {

constexpr const char* DeviceId = "0D3C5E7A-2B4F-4C6D-8E9F-A1B2C3D4E5F6";
constexpr const char* CardsPath = "/api/v1/cards/";
constexpr const char* BmobPath = "/api/v1/purchase/bmob_sign";

// A launch that only lets the app do what it does by itself.
constexpr const char* PlainLaunch = "wait-text QQ业务\nwait 2\nquit\n";

class OrderDeliveryScenarioTest : public testing::AppScenarioFixture {
protected:
    OrderDeliveryScenarioTest() : AppScenarioFixture(DeviceId) {}

    // Runs the script with the server well until the launch's online parameters have come, and
    // with `fault` from then on. The script gives the test a second before its order.
    testing::AppRun runBreakingTheServerOnceReady(const std::string& script, const std::string& fault,
                                                  const std::vector<std::string>& flags = {}) {
        auto running = std::async(std::launch::async, [&] { return app->run(script, flags); });
        auto ready = [&] { return !received("/api/v1/online_params").empty(); };
        for (int tries = 0; tries < 1000 && !ready(); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(ready());
        server->setFault(fault);
        auto result = running.get();
        EXPECT_EQ(result.exitStatus, 0) << result.errors;
        return result;
    }

    // The records rows the server lists for this device: one a kept order.
    nlohmann::json recordsRows() const {
        httplib::Client client("127.0.0.1", server->port());
        auto reply = client.Get(std::string(CardsPath) + "?device_id=" + DeviceId);
        return reply ? nlohmann::json::parse(reply->body).value("data", nlohmann::json()) : nlohmann::json();
    }

    // The store's unfinished transactions, and the outbox's kept orders.
    nlohmann::json storeTransactions() const { return keptIn("storekit/transactions.json", "transactions"); }
    nlohmann::json outbox() const { return keptIn("orders/outbox.json", "orders"); }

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
        run(formWith4000("苹果") + "tap-text 支付\nwait 3\nquit\n");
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
        std::string script; // gives the server a second to break before the order
        const char* fault;
        const char* path;
        nlohmann::json record; // an empty transaction id: the Bmob trade number the log names
    };
    const Case cases[] = {
        {"Bmob",
         {"--payments", "bmob,alipay,apple"},
         {},
         "bmob create ok\npayapp outcome paid\n" + formWith4000("支付宝") +
             "wait 1\ntap-text 支付\nwait-text 支付结果\nexpect-text 支付成功\nquit\n",
         "json500",
         BmobPath,
         order("12345", 100, 12, 4000, {})},
        {"the purchase form's free order",
         {"--status", "1", "--payments", "apple,alipay"},
         {},
         "wait-text 圈圈赞99+(免费)\ntap-text 圈圈赞99+(免费)\nwait-text 去好评\n"
         "tap-text 请输入帐号\ntype 12345\ntap-text 保存\nwait 1\ntap-text 去好评\nwait 1\nquit\n",
         "html",
         CardsPath,
         order("12345", 200, 6, 0, std::string(DeviceId) + "-rateQuan")},
        {"the slide-over panel's free order",
         {"--status", "1", "--payments", "alipay,apple"},
         {"--root", "second-home", "--screen", "320x568@2"},
         "wait-text QQ圈圈赞全部99+(首次免费)\ntap 160 94\ntype 12345\ntap-text 保存\nwait 1\n"
         "tap-text QQ圈圈赞全部99+(首次免费)\nwait 0.5\n"
         "tap-text 圈圈赞全部99+ (五星好评领取)\nwait 1\nquit\n",
         "drop",
         CardsPath,
         order("12345", 200, 6, 0, "rateQuan")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        freshInstall();
        startServer(row.serverFlags);
        auto first = runBreakingTheServerOnceReady(row.script, row.fault, row.appFlags);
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
        std::string script; // quits before the slow reply to its order
        const char* path;
    };
    const Case cases[] = {
        {"store purchase",
         {"--payments", "apple,alipay"},
         formWith4000() + "wait 1\ntap-text 苹果\ntap-text 支付\nwait 2\nquit\n",
         CardsPath},
        {"Bmob order",
         {"--payments", "bmob,alipay,apple"},
         "bmob create ok\n" + formWith4000() + "wait 1\ntap-text 支付\nwait 0.5\nquit\n",
         BmobPath},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        freshInstall();
        startServer(row.serverFlags);
        runBreakingTheServerOnceReady(row.script, "delay:2000");
        for (int tries = 0; tries < 500 && received(row.path).empty(); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(received(row.path).size(), 1u) << "the slow post, kept by now";

        server->setFault("none");
        run(PlainLaunch);
        auto posts = received(row.path);
        ASSERT_EQ(posts.size(), 2u) << received().dump();
        EXPECT_EQ(posts[0]["record"], posts[1]["record"]);
        EXPECT_EQ(storeTransactions(), nlohmann::json::array()) << "finished";
        EXPECT_EQ(outbox(), nlohmann::json::array());
        EXPECT_EQ(recordsRows().size(), 1u) << recordsRows().dump();
    }
}

} // namespace
} // namespace zembu
