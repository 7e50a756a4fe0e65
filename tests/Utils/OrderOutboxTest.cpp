/*
 * Tests the order outbox, which writes each order to outbox.json in the data directory before
 * posting it and keeps it there until a post of it is taken. keep() seeds the file by posting
 * while the settings point at a server that no longer exists, then restores the fixture server's
 * address. resend() then runs a round over the kept orders. Each check runs the loop with
 * runUntilRepliesHeard(), then reads the file back with kept() or decrypts the bodies the fixture
 * server recorded. Request counts are cumulative over a whole test, so each waitForPosts call
 * passes the running total.
 */
#include "Utils/Log.h"
#include "Utils/OrderOutbox.h"
#include "Utils/RefusedOrders.h"
#include "app/Constants.h"
#include "platform/adsupport/ASIdentifierManager.h"
#include "platform/crypto/Aes128Cbc.h"
#include "platform/foundation/JsonFile.h"
#include "support/AppServerFixture.h"
#include "support/ReadOnlyFolder.h"
#include "support/SetAsideCopies.h"

#include <algorithm>
#include <fstream>
#include <optional>

namespace zembu {
namespace {

// Kept orders store these paths as their "route" strings, which is what keptOrder builds for
// comparison.
constexpr const char* CardsPath = "/api/v1/cards/";
constexpr const char* BmobPath = "/api/v1/purchase/bmob_sign";

class OrderOutboxTest : public testing::AppServerFixture {
protected:
    std::filesystem::path outboxFile() const { return dataFolder() / "orders" / "outbox.json"; }

    // What the outbox file keeps, oldest first: route and record of each order.
    nlohmann::json kept() const {
        // A file without an "orders" key reads as an empty array.
        return JsonFile::load(outboxFile()).value("orders", nlohmann::json::array());
    }
    static nlohmann::json keptOrder(const char* route, const nlohmann::json& record) {
        return {{"route", route}, {"record", record}};
    }

    static nlohmann::json record(const std::string& transactionId) {
        // Only the transaction id varies between records, so the tests tell orders apart by that
        // id alone.
        return NetworkManager::orderRecord(CardType::QQQuan, "12345", 6, 0, transactionId);
    }

    // The transaction ids of the orders the server received, in order.
    std::vector<std::string> postedTransactions() const {
        std::vector<std::string> ids;
        for (const auto& request : server.requests())
            ids.push_back(decrypted(request.body)["transaction_id"]);
        return ids;
    }
    static nlohmann::json decrypted(const std::string& body) {
        // A body that fails to decrypt gives a null json rather than throwing; a decrypted body
        // that is not JSON still throws from parse.
        auto plain = Aes128Cbc::decrypt(Aes128Cbc::Bytes(body.begin(), body.end()), AESKey(), AESIV());
        return plain ? nlohmann::json::parse(*plain) : nlohmann::json();
    }

    // Runs until the outbox has heard every reply, and the posts they led to theirs; the server
    // has seen `count` requests by then.
    void waitForPosts(std::size_t count) {
        // A failed ASSERT here returns only from this helper, not from the calling test.
        ASSERT_TRUE(runUntilRepliesHeard());
        EXPECT_EQ(server.requestCount(), count);
    }

    // Keeps the orders by posting them while nothing listens at the server's address.
    void keep(const std::vector<std::pair<OrderRoute, nlohmann::json>>& orders) {
        auto settings = *Settings::current();
        auto serverAddress = settings.serverBaseURL;
        // The temporary server is destroyed at the end of this statement, so its address refuses
        // every post and each order stays kept.
        settings.serverBaseURL = testing::LoopbackHttpServer().baseURL(); // gone once made
        Settings::setCurrent(settings);
        for (const auto& [route, record] : orders)
            OrderOutbox::shared()->post(route, record);
        ASSERT_TRUE(runUntilRepliesHeard());
        // No post reached the fixture server while the address was swapped, so its request count
        // is unchanged for the test that follows.
        settings.serverBaseURL = serverAddress;
        Settings::setCurrent(settings);
        ASSERT_EQ(kept().size(), orders.size());
    }

    // A new process on the same data directory.
    void startNewProcess() { DataDirectory::set(dataFolder()); }
};

TEST_F(OrderOutboxTest, AnOrderIsKeptFromItsPostUntilAPostOfItIsTaken) {
    server.reply(CardsPath, testing::CannedReply::json(R"({"error":"internal"})", 500));
    OrderOutbox::shared()->post(OrderRoute::Cards, record("A"));
    // Checked before the loop has run at all, so post() must have written the file itself.
    EXPECT_EQ(kept(), nlohmann::json::array({keptOrder(CardsPath, record("A"))})) << "kept before any reply";
    waitForPosts(1);
    EXPECT_EQ(kept(), nlohmann::json::array({keptOrder(CardsPath, record("A"))}));

    server.reply(CardsPath, testing::CannedReply::json(R"({"result":"ok"})"));
    OrderOutbox::shared()->resend();
    waitForPosts(2);
    EXPECT_EQ(kept(), nlohmann::json::array());
    auto requests = server.requests();
    EXPECT_EQ(requests[1].path, CardsPath);
    // The second post replays the stored order byte for byte.
    EXPECT_EQ(requests[1].body, requests[0].body) << "posted again exactly as first posted";

    OrderOutbox::shared()->resend();
    // The total stays at 2, so the empty outbox posted nothing.
    waitForPosts(2); // a taken order is not posted again
}

TEST_F(OrderOutboxTest, ARoundTriesEveryOrderOldestFirstAndKeepsThoseNotTakenForTheNext) {
    keep({{OrderRoute::Cards, record("A")},
          {OrderRoute::BmobSign, record("B")},
          {OrderRoute::Cards, record("C")}});
    // HTML, even without an error status, does not count as taken, so B is kept while A and C are
    // taken.
    server.reply(BmobPath, testing::CannedReply::html("<html>maintenance</html>"));
    OrderOutbox::shared()->resend();
    waitForPosts(3);
    // Posts go oldest first, and B's failure does not stop C being tried in the same round.
    EXPECT_EQ(postedTransactions(), (std::vector<std::string>{"A", "B", "C"})) << "B holds up nothing";
    EXPECT_EQ(kept(), nlohmann::json::array({keptOrder(BmobPath, record("B"))}));

    // An empty JSON object counts as taken, and only B is left to post.
    server.reply(BmobPath, testing::CannedReply::json("{}"));
    OrderOutbox::shared()->resend();
    waitForPosts(4);
    EXPECT_EQ(postedTransactions(), (std::vector<std::string>{"A", "B", "C", "B"}));
    EXPECT_EQ(kept(), nlohmann::json::array());
}

TEST_F(OrderOutboxTest, AnOrderRefusedForGoodIsSetAsideAndNeverPostedAgainTheOthersStay) {
    struct Case {
        const char* name;
        testing::CannedReply reply; // to the Bmob order, kept ahead of a free order
        bool refusedForGood;
    };
    // 400 and 404 are refusals for good, even with an HTML body. 408, 429, 500 and a dropped
    // connection leave the order kept.
    const Case cases[] = {
        {"400", testing::CannedReply::json(R"({"error":"not a service"})", 400), true},
        {"404 with HTML", testing::CannedReply::html("<html>not found</html>", 404), true},
        {"408", testing::CannedReply::json("{}", 408), false},
        {"429", testing::CannedReply::json("{}", 429), false},
        {"500", testing::CannedReply::json(R"({"error":"internal"})", 500), false},
        {"no reply", testing::CannedReply::dropConnection(), false},
    };
    // Routes the log to stderr, where the refusal warning is captured.
    setUpLogger();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Wipes the outbox folder so each case starts from only the two orders kept below.
        std::filesystem::remove_all(outboxFile().parent_path());
        startNewProcess();
        // B is kept ahead of A, so A's post shows that a refused or failed B holds up nothing
        // behind it.
        keep({{OrderRoute::BmobSign, record("B")}, {OrderRoute::Cards, record("A")}});
        server.reply(BmobPath, c.reply);
        auto before = server.requestCount();

        ::testing::internal::CaptureStderr();
        OrderOutbox::shared()->resend();
        // Two posts in this round: B, then A.
        waitForPosts(before + 2);
        auto logged = ::testing::internal::GetCapturedStderr();
        auto setAside = JsonFile::load(RefusedOrders::file());
        // The status is only checked in the refused cases, where the reply carries a real HTTP
        // status.
        auto warning = "refused the order of transaction B for good (status " + std::to_string(c.reply.status) + ")";
        if (c.refusedForGood) {
            EXPECT_EQ(kept(), nlohmann::json::array());
            EXPECT_EQ(setAside, (nlohmann::json{{"orders", {{{"route", BmobPath}, {"record", record("B")},
                                                             {"status", c.reply.status}}}}}));
            EXPECT_NE(logged.find(warning), std::string::npos) << logged;
        } else {
            EXPECT_EQ(kept(), nlohmann::json::array({keptOrder(BmobPath, record("B"))}));
            // A transient failure writes no set-aside file, so loading it yields null.
            EXPECT_TRUE(setAside.is_null()) << setAside.dump();
        }

        // The next launch's round.
        startNewProcess();
        OrderOutbox::shared()->resend();
        // The next round posts B once more only if it was kept.
        waitForPosts(before + 2 + (c.refusedForGood ? 0 : 1));
    }
}

TEST_F(OrderOutboxTest, OrdersSetAsideStayAndAreSetAsideOnce) {
    // Seeds an entry set aside earlier, which must survive new refusals and stay first.
    auto earlier = nlohmann::json{{"route", CardsPath}, {"record", record("E")}, {"status", 403}};
    JsonFile::save(RefusedOrders::file(), {{"orders", {earlier}}});
    server.reply(BmobPath, testing::CannedReply::json("{}", 400));
    // Twice: as when the process ended after setting it aside, before the outbox let it go.
    for (std::size_t posts : {1, 2}) {
        // The same record B is posted again on the second pass, and RefusedOrders must still hold
        // it only once.
        OrderOutbox::shared()->post(OrderRoute::BmobSign, record("B"));
        waitForPosts(posts);
        EXPECT_EQ(kept(), nlohmann::json::array());
        EXPECT_EQ(RefusedOrders::all(),
                  nlohmann::json::array({earlier, {{"route", BmobPath}, {"record", record("B")}, {"status", 400}}}));
    }
}

TEST_F(OrderOutboxTest, AnOrderTheFileCannotKeepWaitsInThisProcessAndIsSafeOnlyOnceTaken) {
    std::filesystem::create_directories(outboxFile().parent_path());
    // Held in an optional so that resetting it makes the folder writable again partway through the
    // test.
    std::optional<testing::ReadOnlyFolder> readOnly(outboxFile().parent_path());
    if (!readOnly->holds())
        GTEST_SKIP() << "this machine cannot make a folder read-only";
    EXPECT_FALSE(OrderOutbox::shared()->canKeepOrders());

    server.reply(CardsPath, testing::CannedReply::json(R"({"error":"internal"})", 500));
    int safe = 0;
    // The callback reports when the order is safe: either kept in the file or taken by the server.
    OrderOutbox::shared()->post(OrderRoute::Cards, record("A"), [&] { ++safe; });
    waitForPosts(1);
    // The 500 means it was not taken, and the read-only folder means it was not kept.
    EXPECT_EQ(safe, 0) << "neither kept nor taken";

    server.reply(CardsPath, testing::CannedReply::json("{}"));
    OrderOutbox::shared()->resend();
    waitForPosts(2);
    EXPECT_EQ(safe, 1) << "taken";

    // Once the file can be written again, an order is safe as soon as it is kept.
    readOnly.reset();
    EXPECT_TRUE(OrderOutbox::shared()->canKeepOrders());
    server.reply(CardsPath, testing::CannedReply::json("{}", 500));
    OrderOutbox::shared()->post(OrderRoute::Cards, record("B"), [&] { ++safe; });
    // With the file writable, the callback runs inside post() as soon as the order is written,
    // before any reply.
    EXPECT_EQ(safe, 2) << "before any reply";
    waitForPosts(3);
    EXPECT_EQ(kept(), nlohmann::json::array({keptOrder(CardsPath, record("B"))}));
}

TEST_F(OrderOutboxTest, ASecondRoundDoesNothingWhileTheFirstRuns) {
    keep({{OrderRoute::BmobSign, record("A")}, {OrderRoute::Cards, record("B")}});
    auto slow = testing::CannedReply::json("{}");
    // The delay keeps A's post under way while the second resend() is called.
    slow.delaySeconds = 0.4;
    server.reply(BmobPath, slow);

    OrderOutbox::shared()->resend();
    OrderOutbox::shared()->resend();
    // A round posts one order at a time, and the second resend() starts no round of its own.
    EXPECT_EQ(requestsUnderWay(), 1u) << "B waits for A's reply";
    // Waits only for A to arrive; its reply is still delayed.
    ASSERT_TRUE(runUntil([&] { return server.requestCount() > 0; }));
    EXPECT_EQ(postedTransactions(), std::vector<std::string>{"A"});
    waitForPosts(2);
    EXPECT_EQ(postedTransactions(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(kept(), nlohmann::json::array());
}

TEST_F(OrderOutboxTest, ARoundLeavesAnOrderWhosePostIsUnderWayToThatPost) {
    keep({{OrderRoute::Cards, record("A")}});
    auto slow = testing::CannedReply::json("{}");
    slow.delaySeconds = 0.5;
    // The delay keeps B's own post under way while the round runs.
    server.reply(BmobPath, slow);

    OrderOutbox::shared()->post(OrderRoute::BmobSign, record("B"));
    // The round posts A but leaves B to the post already under way, so B reaches the server only
    // once.
    OrderOutbox::shared()->resend(); // as on a return to the foreground right after an order
    ASSERT_TRUE(runUntil([&] { return kept().empty(); }));
    ASSERT_TRUE(runUntilRepliesHeard());
    auto posted = postedTransactions();
    // A and B may arrive in either order; only the set is checked.
    std::sort(posted.begin(), posted.end());
    EXPECT_EQ(posted, (std::vector<std::string>{"A", "B"}));
}

TEST_F(OrderOutboxTest, KeptOrdersArePostedAsFirstPostedByANewProcess) {
    keep({{OrderRoute::BmobSign, record("A")}});
    auto firstRecord = kept()[0]["record"];
    // The stored record keeps the device id it was made with, not the new one.
    ASIdentifierManager::sharedManager().resetAdvertisingIdentifier(); // a new device id meanwhile

    startNewProcess();
    OrderOutbox::shared()->resend();
    waitForPosts(1);
    EXPECT_EQ(server.lastRequest().path, BmobPath);
    EXPECT_EQ(decrypted(server.lastRequest().body), firstRecord);
    EXPECT_EQ(kept(), nlohmann::json::array());
}

TEST_F(OrderOutboxTest, WhatCannotBeReadIsSetAsideAsItWasAndWhatCanIsPostedAgain) {
    const std::string goodOrder = keptOrder(CardsPath, record("A")).dump();
    const std::string strayOrder = R"({"route": "/nowhere", "record": {}})";
    // 100,000 nested arrays after a good order; that good order must still be posted.
    const std::string deepOrder = std::string(100000, '[') + std::string(100000, ']');
    struct Case {
        const char* name;
        std::string text;
        std::size_t postedAgain;
    };
    const Case cases[] = {
        {"not JSON", R"({"orders": [{"route": "/api/v1/cards/", "rec)", 0},
        {"another shape", R"(["orders"])", 0},
        {"one order unreadable", R"({"orders": [)" + goodOrder + "," + strayOrder + "]}", 1},
        {"one order nested 100,000 deep", R"({"orders": [)" + goodOrder + "," + deepOrder + "]}", 1},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::filesystem::remove_all(outboxFile().parent_path());
        std::filesystem::create_directories(outboxFile().parent_path());
        // Writes the raw text, bypassing JsonFile, so malformed content reaches the outbox as it
        // is.
        std::ofstream(outboxFile()) << testCase.text;
        auto before = server.requestCount();

        startNewProcess();
        OrderOutbox::shared()->resend();
        ASSERT_TRUE(runUntilRepliesHeard());
        // Only the readable good order A is posted again, and only in the cases that contain one.
        EXPECT_EQ(server.requestCount() - before, testCase.postedAgain);

        // The next order's save keeps nothing unreadable, and the outbox empties once it is taken.
        OrderOutbox::shared()->post(OrderRoute::Cards, record("B"));
        waitForPosts(before + testCase.postedAgain + 1);
        EXPECT_EQ(kept(), nlohmann::json::array());
        // Set aside as the bytes it was, in one file of its own.
        auto setAside = testing::setAsideCopies(outboxFile());
        ASSERT_EQ(setAside.size(), 1u);
        EXPECT_EQ(setAside[0].size(), testCase.text.size());
        // Compared with == so that a failure prints only the first 200 characters, not the whole
        // 200,000-byte text.
        EXPECT_TRUE(setAside[0] == testCase.text) << setAside[0].substr(0, 200);
    }
}

} // namespace
} // namespace zembu
