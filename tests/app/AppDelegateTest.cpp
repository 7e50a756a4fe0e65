/*
 * Tests AppDelegate, launched whole against the loopback test server. Launch registers the
 * analytics and Bmob clients and fetches the online parameters. A second launch leaves a single
 * reminder three days after it. Returning to the foreground clears the badge, tells Ipaynow, and
 * posts kept orders again. Purchases and orders left by earlier processes are posted at launch.
 * The return from a payment app goes to BeeCloud or Ipaynow by the parameters in force when the
 * URL arrives. startNewProcess reloads the data directory to stand for a relaunch.
 */
#include "Utils/OrderOutbox.h"
#include "Utils/RKEnv.h"
#include "app/AppDelegate.h"
#include "app/Constants.h"
#include "platform/clients/PaymentApp.h"
#include "platform/clients/Sandbox.h"
#include "platform/clients/analytics/AnalyticsClient.h"
#include "platform/clients/analytics/AnalyticsFeedback.h"
#include "platform/clients/beecloud/BeeCloud.h"
#include "platform/clients/bmob/Bmob.h"
#include "platform/clients/ipaynow/IpaynowPlugin.h"
#include "platform/crypto/Aes128Cbc.h"
#include "platform/foundation/JsonFile.h"
#include "platform/foundation/NSURL.h"
#include "platform/storekit/SKPaymentQueue.h"
#include "platform/uikit/UIApplication.h"
#include "support/AppServerFixture.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace zembu {
namespace {

class AppDelegateTest : public testing::AppServerFixture {
protected:
    // The Sandbox and the shared RKEnv are process-wide; they are cleared on both sides of every
    // test, so parameters left by one test cannot decide routing in the next.
    void SetUp() override {
        AppServerFixture::SetUp();
        Sandbox::reset();
        RKEnv::sharedInstance()->onlineParams.reset();
    }
    void TearDown() override {
        RKEnv::sharedInstance()->onlineParams.reset();
        Sandbox::reset();
        AppServerFixture::TearDown();
    }

    // What a new process finds: the same data directory, read afresh.
    void startNewProcess() { DataDirectory::set(dataFolder()); }

    std::shared_ptr<AppDelegate> launch() {
        auto delegate = AppDelegate::create();
        auto application = UIApplication::sharedApplication();
        // The URL schemes are registered before finishLaunching, so the app can be reopened by the
        // payment apps' return URLs; the delegate is returned so tests can hand it URLs.
        application->setURLSchemes(AppDelegate::urlSchemes());
        application->setDelegate(delegate);
        EXPECT_TRUE(application->finishLaunching());
        return delegate;
    }

    // The payment app ends its visits under way without reopening the app.
    static void letPaymentsEndWithoutReturning() {
        auto application = UIApplication::sharedApplication();
        // With no schemes registered, the payment app's return after ReturnDelay cannot reopen the
        // app, so each visit ends without a URL; the schemes are restored for the URLs the test
        // sends itself.
        application->setURLSchemes({});
        loop().runFor(PaymentApp::ReturnDelay);
        application->setURLSchemes(AppDelegate::urlSchemes());
    }

    // Counts every request the server recorded on the cards route, failed ones included.
    std::size_t cardPosts() const {
        auto requests = server.requests();
        return std::count_if(requests.begin(), requests.end(),
                             [](const auto& request) { return request.path == "/api/v1/cards/"; });
    }
    // Order bodies are AES-128-CBC ciphertext under the app's key and IV; when decryption fails,
    // the record is a null JSON value.
    static nlohmann::json decryptedRecord(const testing::RecordedRequest& request) {
        auto plain =
            Aes128Cbc::decrypt(Aes128Cbc::Bytes(request.body.begin(), request.body.end()), AESKey(), AESIV());
        return plain ? nlohmann::json::parse(*plain) : nlohmann::json();
    }

    static void setOnlineParams(const nlohmann::json& params) {
        // A null argument clears the parameters, as before any reply. Unlike the AppFixture
        // helper, no kOnlineConfigDidFinishedNotification is posted.
        RKEnv::sharedInstance()->onlineParams = params.is_null() ? std::nullopt : std::optional(JsonValue(params));
    }
};

TEST_F(AppDelegateTest, LaunchRegistersTheClientsAndFetchesTheOnlineParameters) {
    server.reply("/api/v1/online_params", testing::CannedReply::json(R"({"status": 1, "payments": ["bmob"]})"));
    auto application = UIApplication::sharedApplication();
    application->setStatusBarHidden(true);
    launch();
    EXPECT_FALSE(application->isStatusBarHidden());
    EXPECT_EQ(AnalyticsClient::appKey(), AnalyticsAppKey());
    EXPECT_EQ(AnalyticsClient::appVersion(), "1.0");
    EXPECT_EQ(AnalyticsFeedback::appkey(), AnalyticsAppKey());
    EXPECT_TRUE(Bmob::isRegistered());
    EXPECT_EQ(application->currentUserNotificationSettings(), UIUserNotificationSettings{7});

    // The parameters come from an asynchronous fetch, so the test waits for them before checking
    // that Bmob, from the reply, is active.
    ASSERT_TRUE(runUntil([] { return RKEnv::sharedInstance()->onlineParams.has_value(); }));
    EXPECT_EQ(server.lastRequest().path, "/api/v1/online_params");
    EXPECT_EQ(RKEnv::sharedInstance()->activePaymentType(), PaymentType::Bmob);
}

TEST_F(AppDelegateTest, TwoLaunchesLeaveOneReminderDueThreeDaysAfterTheSecond) {
    launch();
    // The second launch comes an hour after the first, on the same data directory, with a badge
    // still showing.
    loop().runFor(3600);
    double secondLaunch = loop().now();
    UIApplication::sharedApplication()->setApplicationIconBadgeNumber(5);
    startNewProcess();
    launch();

    auto application = UIApplication::sharedApplication();
    EXPECT_EQ(application->applicationIconBadgeNumber(), 0);
    auto reminders = application->scheduledLocalNotifications();
    ASSERT_EQ(reminders.size(), 1u);
    // 259200 s is three days of 86400 s each, counted from the second launch. The single reminder
    // shows that the first launch's reminder was replaced.
    EXPECT_EQ(reminders[0]->fireDate, secondLaunch + 259200);
    EXPECT_EQ(reminders[0]->alertBody, "快来获取更多的名片赞吧~");
    EXPECT_EQ(reminders[0]->applicationIconBadgeNumber, 1);
    EXPECT_EQ(reminders[0]->userInfo, (nlohmann::json{{"key", "local"}}));
}

TEST_F(AppDelegateTest, ReturningToTheForegroundClearsTheBadgeAndTellsIpaynow) {
    launch();
    auto application = UIApplication::sharedApplication();
    application->enterBackground();
    application->setApplicationIconBadgeNumber(3);
    application->enterForeground();
    EXPECT_EQ(application->applicationIconBadgeNumber(), 0);
    EXPECT_EQ(IpaynowPlugin::foregroundNotices(), 1);
}

TEST_F(AppDelegateTest, LaunchPostsTheOrdersEarlierLaunchesLeftUndeliveredWithoutAnyPayment) {
    // This leaves, as an earlier process would, one StoreKit transaction still in the queue for
    // user 12345 and one free order in the outbox file.
    std::filesystem::create_directories(dataFolder() / "storekit");
    std::ofstream(dataFolder() / "storekit" / "transactions.json")
        << R"({"nextTransactionNumber": 2, "transactions": [{"identifier": "1000000000000001",
              "productIdentifier": "1000zan", "quantity": 1, "state": 1, "applicationUsername": "12345"}]})";
    auto freeOrder = NetworkManager::orderRecord(CardType::QQQuan, "12345", 6, 0, "rateQuan");
    JsonFile::save(dataFolder() / "orders" / "outbox.json",
                   {{"orders", {{{"route", "/api/v1/cards/"}, {"record", freeOrder}}}}});
    startNewProcess();

    launch();
    // Launch must finish the purchase and send the free order; both are then posted to the cards
    // route, told apart by their transaction_id, the store's identifier and "rateQuan".
    ASSERT_TRUE(runUntil([&] {
        return SKPaymentQueue::defaultQueue()->transactions().empty() &&
               JsonFile::load(dataFolder() / "orders" / "outbox.json")["orders"].empty();
    })) << "the purchase finished and the free order taken";
    ASSERT_TRUE(runUntilRepliesHeard());
    std::multiset<std::string> posted;
    for (const auto& request : server.requests())
        if (request.path == "/api/v1/cards/")
            posted.insert(decryptedRecord(request)["transaction_id"]);
    EXPECT_EQ(posted, (std::multiset<std::string>{"1000000000000001", "rateQuan"}));
}

TEST_F(AppDelegateTest, EveryReturnToTheForegroundPostsTheKeptOrdersAgain) {
    launch();
    // The first post gets a 500 and its order stays kept; after the reply is changed to success,
    // the first return posts it again, and the second return finds nothing left, so the count
    // stays at 2.
    server.reply("/api/v1/cards/", testing::CannedReply::json(R"({"error":"internal"})", 500));
    OrderOutbox::shared()->post(OrderRoute::Cards,
                                NetworkManager::orderRecord(CardType::QQQuan, "12345", 6, 0, "rateQuan"));
    ASSERT_TRUE(runUntilRepliesHeard());
    ASSERT_EQ(cardPosts(), 1u);

    server.reply("/api/v1/cards/", testing::CannedReply::json(R"({"result":"ok"})"));
    auto application = UIApplication::sharedApplication();
    for (int returns = 0; returns < 2; ++returns) {
        application->enterBackground();
        application->enterForeground();
        ASSERT_TRUE(runUntilRepliesHeard());
        EXPECT_EQ(cardPosts(), 2u) << "posted again at the first return only";
    }
}

// Both recorders only count the answers their client hands back, so the test can tell which client
// took a return URL.
class BeeCloudRecorder : public BeeCloudDelegate {
public:
    void onBeeCloudResp(const std::shared_ptr<BeeCloudPaymentResponse>&) override { ++answers; }
    int answers = 0;
};

class IpaynowRecorder : public IpaynowPluginDelegate {
public:
    void ipaynowPluginResult_errorCode_errorInfo(IpaynowPayResult, const std::optional<std::string>&,
                                                 const std::optional<std::string>&) override {
        ++results;
    }
    int results = 0;
};

TEST_F(AppDelegateTest, APaymentAppsReturnGoesToTheClientThatTheOnlineParametersChooseNow) {
    enum class Receiver { None, BeeCloud, Ipaynow };
    struct Case {
        const char* name;
        nlohmann::json params;
        const char* url;
        Receiver expected;
    };
    // "Bmob listed" makes Bmob active, so neither client answers. Ipaynow alone goes to Ipaynow.
    // Alipay, an empty list and no reply yet all leave Alipay active, which goes to BeeCloud. A
    // host other than "safepay", or none, reaches no client.
    const Case cases[] = {
        {"bmob listed", {{"payments", {"alipay", "bmob"}}}, "zembu://safepay/?resultStatus=9000", Receiver::None},
        {"only ipaynow", {{"payments", {"ipaynow"}}}, "zembu://safepay/?resultStatus=9000", Receiver::Ipaynow},
        {"alipay", {{"payments", {"alipay", "ipaynow"}}}, "zembu://safepay/?resultStatus=9000", Receiver::BeeCloud},
        {"none listed", {{"payments", nlohmann::json::array()}}, "zembu://safepay/?resultStatus=9000",
         Receiver::BeeCloud},
        {"no reply yet", nullptr, "zembu://safepay/?resultStatus=9000", Receiver::BeeCloud},
        {"another host", {{"payments", {"alipay"}}}, "zembu://pay/?resultStatus=9000", Receiver::None},
        {"no host", {{"payments", {"alipay"}}}, "zembu:safepay?resultStatus=9000", Receiver::None},
    };
    auto delegate = launch();
    auto& application = *UIApplication::sharedApplication();
    auto beeCloud = std::make_shared<BeeCloudRecorder>();
    BeeCloud::setBeeCloudDelegate(beeCloud);
    int order = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A payment of each client, for the same order and ended, so that either client answers
        // the return it is handed.
        auto ipaynow = std::make_shared<IpaynowRecorder>();
        // Each case uses its own order number, so its URL matches only the payments started in
        // that case.
        auto orderNo = "20160105083000" + std::to_string(100 + order++);
        ASSERT_TRUE(IpaynowPlugin::payWithData_urlScheme_viewController_delegate(
            "mhtOrderNo=" + orderNo + "&mhtOrderAmt=1800&mhtOrderName=x&mhtSignature=s&mhtSignType=MD5",
            IpaynowScheme(), nullptr, ipaynow));
        auto bill = BeeCloudPaymentRequest::create();
        bill->channel = BeeCloudChannel::AliApp;
        bill->billNo = orderNo;
        bill->title = "x";
        bill->scheme = "zembu";
        bill->totalFee = "1800";
        ASSERT_TRUE(BeeCloud::sendBCReq(bill));
        // Both payments are ended without a return, so whichever client the delegate picks has a
        // finished order to answer.
        letPaymentsEndWithoutReturning();
        // Answers from the payment flows themselves are discarded, so only the answer to the URL
        // is counted.
        beeCloud->answers = 0;
        // The parameters are set after the payments, so routing follows what is in force when the
        // URL arrives.
        setOnlineParams(c.params);

        auto url = NSURL::URLWithString(std::string(c.url) + "&orderNo=" + orderNo);
        ASSERT_TRUE(url);
        EXPECT_TRUE(delegate->application_openURL_sourceApplication_annotation(application, url,
                                                                              PaymentApp::BundleIdentifier,
                                                                              nullptr));
        // Deliveries to the recorders happen on the run loop, so it is drained before counting.
        loop().drain();
        EXPECT_EQ(beeCloud->answers, c.expected == Receiver::BeeCloud ? 1 : 0);
        EXPECT_EQ(ipaynow->results, c.expected == Receiver::Ipaynow ? 1 : 0);
    }
}

} // namespace
} // namespace zembu
