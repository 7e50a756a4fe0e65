/*
 * Tests NetworkManager against the loopback app server of AppServerFixture. GET requests for
 * online params and cards send the device id in the query, order posts send an encrypted JSON
 * record, and every request carries the App-ID, App-Version and App-DeviceId headers. Posts
 * without a completion are awaited with waitForRequests, and answer either sets a canned reply or
 * points the settings at a server that is gone. An order counts as taken only on a 2xx reply whose
 * body is a JSON object, is refused for good on a 4xx other than 408 and 429, and is not taken
 * otherwise. The header keeps the device id from when the manager was built, while the query and
 * the record use the current one.
 */
#include "Utils/NetworkManager.h"
#include "Utils/DeviceManager.h"
#include "Utils/Log.h"
#include "app/Constants.h"
#include "platform/adsupport/ASIdentifierManager.h"
#include "platform/crypto/Aes128Cbc.h"
#include "support/AppServerFixture.h"

namespace zembu {
namespace {

class NetworkManagerTest : public testing::AppServerFixture {
protected:
    void SetUp() override {
        AppServerFixture::SetUp();
        m_manager.emplace(); // reads the device id of this test's data directory
    }

    NetworkManager& manager() { return *m_manager; }

    // Waits until the replies of the requests sent have been handled, those without a completion
    // too; the server has seen `count` requests by then.
    void waitForRequests(std::size_t count) {
        // An ASSERT inside a void helper returns only from the helper, so the calling test goes on
        // after a failure here.
        ASSERT_TRUE(runUntilRepliesHeard());
        ASSERT_GE(server.requestCount(), count);
    }

    // Has the server answer `path` with `reply`; without one, points the app where nothing listens.
    void answer(const std::string& path, const std::optional<testing::CannedReply>& reply) {
        // A copy of the current settings, changed and written back through setCurrent so the next
        // request sees it.
        auto settings = *Settings::current();
        if (reply) {
            server.reply(path, *reply);
        } else {
            // This server goes out of scope at the end of the else block, so its port no longer
            // answers.
            testing::LoopbackHttpServer gone;
            settings.serverBaseURL = gone.baseURL();
        }
        Settings::setCurrent(settings);
    }

    static nlohmann::json decryptedRecord(const testing::RecordedRequest& request) {
        auto plain =
            Aes128Cbc::decrypt(Aes128Cbc::Bytes(request.body.begin(), request.body.end()), AESKey(), AESIV());
        // A body that does not decrypt gives a null json, which compares unequal to any expected
        // record.
        return plain ? nlohmann::json::parse(*plain) : nlohmann::json();
    }

private:
    std::optional<NetworkManager> m_manager;
};

// Paths are compared exactly: online_params has no trailing slash, cards has one.
TEST_F(NetworkManagerTest, ReadingRequestsAskWithTheDeviceIdAndKeepTheirTrailingSlashRules) {
    struct Case {
        const char* path;
        std::function<void(NetworkManager::Completion)> request;
    };
    const Case cases[] = {
        {"/api/v1/online_params", [&](auto completion) { manager().getOnlineParams(completion); }},
        {"/api/v1/cards/", [&](auto completion) { manager().getCards(completion); }},
    };
    auto deviceId = DeviceManager::sharedManager().deviceId();
    for (const auto& c : cases) {
        reading(c.request);
        auto seen = server.lastRequest();
        EXPECT_EQ(seen.method, "GET");
        EXPECT_EQ(seen.path, c.path);
        // The query must hold device_id and nothing else.
        EXPECT_EQ(seen.query, "device_id=" + deviceId);
        EXPECT_EQ(seen.body, "");
    }
}

TEST_F(NetworkManagerTest, EveryRequestCarriesTheThreeHeaders) {
    reading([&](auto completion) { manager().getOnlineParams(completion); });
    reading([&](auto completion) { manager().getCards(completion); });
    reading([&](auto completion) { manager().signIpaynow("a%3Db", completion); });
    // These two posts have no completion, so waitForRequests is what waits for all five requests.
    manager().postCard(CardType::QQZan, "12345", 6, 1000, "T1");
    manager().postOrder(OrderRoute::BmobSign,
                        NetworkManager::orderRecord(CardType::QQZan, "12345", 6, 1000, "T2"));
    waitForRequests(5);

    auto deviceId = DeviceManager::sharedManager().deviceId();
    for (const auto& seen : server.requests()) {
        SCOPED_TRACE(seen.path);
        EXPECT_EQ(seen.header("App-ID"), "Zembu");
        EXPECT_EQ(seen.header("App-Version"), "1.0");
        EXPECT_EQ(seen.header("App-DeviceId"), deviceId);
    }
}

TEST_F(NetworkManagerTest, TheSignRequestPostsTheFormToThePathWithTheMerchantId) {
    reading([&](auto completion) { manager().signIpaynow("appId%3D1%26mhtOrderNo%3D2", completion); });
    auto seen = server.lastRequest();
    EXPECT_EQ(seen.method, "POST");
    // The merchant id from IpaynowAppID is the last path segment.
    EXPECT_EQ(seen.path, "/api/v1/purchase/ipaynow_sign/" + IpaynowAppID());
    EXPECT_EQ(seen.query, "");
    EXPECT_EQ(seen.header("Content-Type"), "application/x-www-form-urlencoded");
    // The sign data is already percent-encoded and is sent verbatim after "sign_data=", not
    // encoded a second time.
    EXPECT_EQ(seen.body, "sign_data=appId%3D1%26mhtOrderNo%3D2");
}

TEST_F(NetworkManagerTest, OrderPostsSendTheEncryptedRecordAndLogIt) {
    setUpLogger();
    ::testing::internal::CaptureStderr();
    // An empty account and a count of 0 are still posted; QQQuan goes out as card_type 200.
    manager().postCard(CardType::QQQuan, "", 6, 0, "20160105083000123-rateQuan");
    manager().postOrder(OrderRoute::BmobSign,
                        NetworkManager::orderRecord(CardType::QQZhuye, "12345", 12, 5000, "bmob-trade-1"));
    auto logged = ::testing::internal::GetCapturedStderr();
    waitForRequests(2);

    struct Expected {
        const char* path;
        nlohmann::json record;
        const char* logPrefix;
    };
    auto deviceId = DeviceManager::sharedManager().deviceId();
    const Expected expected[] = {
        {"/api/v1/cards/",
         {{"device_id", deviceId},
          {"card_type", 200},
          {"account", ""},
          {"n_balance", 6},
          {"n_count", 0},
          {"transaction_id", "20160105083000123-rateQuan"}},
         "POST CARD: "},
        {"/api/v1/purchase/bmob_sign",
         {{"device_id", deviceId},
          {"card_type", 500},
          {"account", "12345"},
          {"n_balance", 12},
          {"n_count", 5000},
          {"transaction_id", "bmob-trade-1"}},
         "SIGN BMOB: "},
    };
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    if (requests[0].path != expected[0].path)
        std::swap(requests[0], requests[1]); // the two posts travel side by side
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& seen = requests[i];
        SCOPED_TRACE(seen.path);
        EXPECT_EQ(seen.method, "POST");
        EXPECT_EQ(seen.path, expected[i].path);
        EXPECT_EQ(seen.header("Content-Type"), "application/json");
        // The body length is a whole number of 16-byte AES blocks.
        EXPECT_EQ(seen.body.size() % 16, 0u);
        EXPECT_EQ(decryptedRecord(seen), expected[i].record);
        // The log line is the prefix followed by the record's compact dump, so the plain record is
        // logged.
        EXPECT_NE(logged.find(expected[i].logPrefix + expected[i].record.dump()), std::string::npos)
            << logged;
    }
    // Neither the key nor the IV appears in the log.
    EXPECT_EQ(logged.find(AESKey()), std::string::npos);
    EXPECT_EQ(logged.find(AESIV()), std::string::npos);
}

TEST_F(NetworkManagerTest, BodiesAreWholeBlocksAndEqualRecordsGiveEqualBodies) {
    // Grow the account until the record's text is a whole number of blocks: it gains a full block.
    auto deviceId = DeviceManager::sharedManager().deviceId();
    std::string account = "1";
    auto recordText = [&] {
        return nlohmann::json{{"device_id", deviceId}, {"card_type", 100}, {"account", account},
                              {"n_balance", 6},        {"n_count", 1000},  {"transaction_id", "T"}}
            .dump();
    };
    // Lengthens the account until the record text is block-aligned; padding then adds a whole
    // extra block, so the body is the text length plus 16.
    while (recordText().size() % 16 != 0)
        account += "1";
    // One at a time, so that the server sees them in this order.
    for (const auto& sent : {account, account, account + "1"}) {
        auto before = server.requestCount();
        manager().postCard(CardType::QQZan, sent, 6, 1000, "T");
        waitForRequests(before + 1);
    }

    auto requests = server.requests();
    EXPECT_EQ(requests[0].body.size(), recordText().size() + 16);
    // Equal records give byte-equal bodies, so the encryption uses the same key and IV each time.
    EXPECT_EQ(requests[0].body, requests[1].body);
    EXPECT_NE(requests[0].body, requests[2].body);
    // One more character breaks the alignment and pads up to the next block: a 96-byte text grows
    // to 97 and pads to 112, which is again 96 + 16.
    EXPECT_EQ(requests[2].body.size(), recordText().size() + 16);
}

TEST_F(NetworkManagerTest, OrderRepliesArePrintedOnlyWhenTheyAreJson) {
    struct Case {
        testing::CannedReply reply;
        bool printed;
    };
    const Case cases[] = {
        {testing::CannedReply::json(R"({"code":0})"), true},
        {testing::CannedReply::json(R"({"code":1})", 500), true},
        {testing::CannedReply::html("<html>ok</html>"), false},
        {testing::CannedReply::json(""), false},
        {testing::CannedReply::dropConnection(), false},
    };
    for (const auto& c : cases) {
        server.reply("/api/v1/cards/", c.reply);
        auto before = server.requestCount();
        ::testing::internal::CaptureStdout();
        manager().postCard(CardType::QQZan, "12345", 6, 1000, "T");
        waitForRequests(before + 1);
        auto printed = ::testing::internal::GetCapturedStdout();
        // Printing depends on the body alone: the 500 reply with JSON is printed, while HTML, an
        // empty body and a dropped connection are not.
        EXPECT_EQ(printed.starts_with("Response Json: "), c.printed) << c.reply.body << " -> " << printed;
        if (c.printed)
            EXPECT_NE(printed.find("\"code\""), std::string::npos) << printed;
    }
}

TEST_F(NetworkManagerTest, AnOrderIsTakenOnlyByA2xxReplyWhoseBodyIsAJsonObjectAndRefusedForGoodByA4xx) {
    struct Body {
        const char* name;
        std::string text;
        bool isObject;
    };
    const Body bodies[] = {
        {"an object", R"({"result":"ok"})", true},
        {"an empty object", "{}", true},
        {"an array", R"([{"result":"ok"}])", false},
        {"a bare text", R"("ok")", false},
        {"HTML", "<!DOCTYPE html><html><body>Service unavailable</body></html>", false},
        {"nothing", "", false},
    };
    using Acknowledgement = NetworkManager::Acknowledgement;
    // 408 and 429 ask the client to come back later; other 4xx replies refuse the order itself.
    auto expectedFor = [](int status, bool isObject) {
        // status / 100 gives the class: 201 / 100 is 2.
        if (status / 100 == 2)
            return isObject ? Acknowledgement::Taken : Acknowledgement::NotTaken;
        if (status / 100 == 4 && status != 408 && status != 429)
            return Acknowledgement::RefusedForGood;
        return Acknowledgement::NotTaken;
    };
    setUpLogger();
    int sent = 0;
    for (int status : {200, 201, 400, 404, 408, 429, 500, 503}) {
        for (const auto& body : bodies) {
            SCOPED_TRACE(std::to_string(status) + " with " + body.name);
            // Every reply is labelled application/json, so only the body text tells the cases
            // apart.
            server.reply("/api/v1/cards/", {status, body.text, "application/json"});
            // A transaction id unique to each case keeps the log search from matching an earlier
            // case.
            auto transactionId = "T-" + std::to_string(++sent);

            std::vector<std::pair<Acknowledgement, long>> heard;
            ::testing::internal::CaptureStderr();
            manager().postCard(CardType::QQZan, "12345", 6, 1000, transactionId,
                               [&](auto acknowledgement, long statusCode) {
                                   heard.emplace_back(acknowledgement, statusCode);
                               });
            EXPECT_TRUE(runUntilRepliesHeard());
            auto logged = ::testing::internal::GetCapturedStderr();

            auto expected = expectedFor(status, body.isObject);
            // The completion is called exactly once, with the acknowledgement and the HTTP status.
            EXPECT_EQ(heard, (std::vector{std::pair{expected, long(status)}}));
            auto warning = logged.find("did not take the order of transaction " + transactionId +
                                       ": status " + std::to_string(status));
            // The warning is logged exactly when the order is not taken.
            EXPECT_EQ(warning != std::string::npos, expected != Acknowledgement::Taken) << logged;
            // No reply body is logged; the HTML body's text serves as the probe.
            EXPECT_EQ(logged.find("Service unavailable"), std::string::npos) << "no body in the log";
        }
    }
}

TEST_F(NetworkManagerTest, AnOrderPostThatGetsNoReplyIsNotTaken) {
    struct Case {
        const char* name;
        std::optional<testing::CannedReply> reply; // none: no server at all
    };
    const Case cases[] = {
        {"dropped connection", testing::CannedReply::dropConnection()},
        {"no server", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer("/api/v1/cards/", c.reply);
        std::vector<NetworkManager::Acknowledgement> heard;
        manager().postOrder(OrderRoute::Cards,
                            NetworkManager::orderRecord(CardType::QQZan, "12345", 6, 1000, "T"),
                            [&](auto acknowledgement, long) { heard.push_back(acknowledgement); });
        ASSERT_TRUE(runUntilRepliesHeard());
        // No reply at all gives NotTaken, never RefusedForGood.
        EXPECT_EQ(heard, std::vector{NetworkManager::Acknowledgement::NotTaken});
    }
}

// Sent with its bytes replaced, the order would differ from the one kept; it is not sent at all.
TEST_F(NetworkManagerTest, AnOrderHoldingTextThatIsNotUtf8IsNotSentAndIsNotTaken) {
    setUpLogger();
    for (auto route : {OrderRoute::Cards, OrderRoute::BmobSign}) {
        SCOPED_TRACE(std::string(pathOf(route)));
        auto before = server.requestCount();
        std::vector<std::pair<NetworkManager::Acknowledgement, long>> heard;
        ::testing::internal::CaptureStderr();
        // The account holds a 0xFF byte, which is not valid UTF-8.
        manager().postOrder(
            route, NetworkManager::orderRecord(CardType::QQZan, "zz\xFFyy", 6, 1000, "T-bytes"),
            [&](auto acknowledgement, long statusCode) { heard.emplace_back(acknowledgement, statusCode); });
        // The completion is not called inside postOrder; it is queued on the main loop.
        EXPECT_TRUE(heard.empty()) << "heard on the main queue, as a reply would be";
        EXPECT_TRUE(runUntilRepliesHeard());
        auto logged = ::testing::internal::GetCapturedStderr();

        // The status is 0 because nothing was sent.
        EXPECT_EQ(heard, (std::vector{std::pair{NetworkManager::Acknowledgement::NotTaken, 0L}}));
        EXPECT_EQ(server.requestCount(), before) << "nothing sent";
        EXPECT_NE(logged.find("the order of transaction T-bytes holds text that is not UTF-8; not sent"),
                  std::string::npos)
            << logged;
        // The log names the transaction but not the account text.
        EXPECT_EQ(logged.find("zz"), std::string::npos) << "the account is not logged: " << logged;
    }
}

// A 500 with JSON succeeds and a 200 with HTML fails; a bare JSON string fails while an array
// succeeds.
TEST_F(NetworkManagerTest, RepliesAdaptByBodyNotByStatus) {
    struct Case {
        const char* name;
        std::optional<testing::CannedReply> reply; // none: no server at all
        bool success;
    };
    const Case cases[] = {
        {"500 with JSON", testing::CannedReply::json(R"({"status":1})", 500), true},
        {"200 with JSON", testing::CannedReply::json(R"([1,2])"), true},
        {"200 with HTML", testing::CannedReply::html("<html><body>maintenance</body></html>"), false},
        {"200 with an empty body", testing::CannedReply::json(""), false},
        {"200 with a bare text", testing::CannedReply::json("\"ok\""), false},
        {"dropped connection", testing::CannedReply::dropConnection(), false},
        {"no server", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer("/api/v1/online_params", c.reply);

        auto response = reading([&](auto completion) { manager().getOnlineParams(completion); });
        if (c.success) {
            ASSERT_TRUE(response.success());
            ASSERT_TRUE(response.success()->json);
            // Compares against the canned text, so those bodies are written in compact form.
            EXPECT_EQ(response.success()->json->dump(), c.reply->body);
        } else {
            ASSERT_TRUE(response.failure());
            EXPECT_FALSE(response.failure()->json);
            // Failures carry an error with a non-empty domain, and the description begins with
            // "Failure(Error Domain=".
            EXPECT_FALSE(response.failure()->error.domain().empty());
            EXPECT_TRUE(response.description().starts_with("Failure(Error Domain="))
                << response.description();
        }
    }
}

TEST_F(NetworkManagerTest, TheHeaderKeepsTheLaunchDeviceIdWhileTheQueryFollowsTheCurrentOne) {
    auto atLaunch = DeviceManager::sharedManager().deviceId();
    // Built before the reset, so its header device id is the launch id.
    NetworkManager launched;
    ASIdentifierManager::sharedManager().resetAdvertisingIdentifier();
    auto now = DeviceManager::sharedManager().deviceId();
    ASSERT_NE(now, atLaunch);

    reading([&](auto completion) { launched.getCards(completion); });
    launched.postCard(CardType::QQZan, "12345", 6, 1000, "T");
    waitForRequests(2);
    auto requests = server.requests();
    EXPECT_EQ(requests[0].header("App-DeviceId"), atLaunch);
    // The query already follows the id that changed after the reset, as the record's device_id
    // below does.
    EXPECT_EQ(requests[0].param("device_id"), now);
    EXPECT_EQ(requests[1].header("App-DeviceId"), atLaunch);
    EXPECT_EQ(decryptedRecord(requests[1])["device_id"], now);
}

} // namespace
} // namespace zembu
