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
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIApplication.h"
#include "support/AppServerFixture.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

class AppDelegateTest : public testing::AppServerFixture {
protected:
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
        application->setURLSchemes(AppDelegate::urlSchemes());
        application->setDelegate(delegate);
        EXPECT_TRUE(application->finishLaunching());
        return delegate;
    }

    // The payment app ends its visits under way without reopening the app.
    static void letPaymentsEndWithoutReturning() {
        auto application = UIApplication::sharedApplication();
        application->setURLSchemes({});
        loop().runFor(PaymentApp::ReturnDelay);
        application->setURLSchemes(AppDelegate::urlSchemes());
    }

    static void setOnlineParams(const nlohmann::json& params) {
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

    ASSERT_TRUE(runUntil([] { return RKEnv::sharedInstance()->onlineParams.has_value(); }));
    EXPECT_EQ(server.lastRequest().path, "/api/v1/online_params");
    EXPECT_EQ(RKEnv::sharedInstance()->activePaymentType(), PaymentType::Bmob);
}

TEST_F(AppDelegateTest, TwoLaunchesLeaveOneReminderDueThreeDaysAfterTheSecond) {
    launch();
    loop().runFor(3600);
    double secondLaunch = loop().now();
    UIApplication::sharedApplication()->setApplicationIconBadgeNumber(5);
    startNewProcess();
    launch();

    auto application = UIApplication::sharedApplication();
    EXPECT_EQ(application->applicationIconBadgeNumber(), 0);
    auto reminders = application->scheduledLocalNotifications();
    ASSERT_EQ(reminders.size(), 1u);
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

class BeeCloudRecorder : public BeeCloudDelegate {
public:
    void onBeeCloudResp(const std::shared_ptr<BCPayResp>&) override { ++answers; }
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
        auto orderNo = "20160105083000" + std::to_string(100 + order++);
        ASSERT_TRUE(IpaynowPlugin::payWithData_urlScheme_viewController_delegate(
            "mhtOrderNo=" + orderNo + "&mhtOrderAmt=1800&mhtOrderName=x&mhtSignature=s&mhtSignType=MD5",
            IpaynowScheme(), nullptr, ipaynow));
        auto bill = BCPayReq::create();
        bill->channel = BCPayChannel::AliApp;
        bill->billNo = orderNo;
        bill->title = "x";
        bill->scheme = "zembu";
        bill->totalFee = "1800";
        ASSERT_TRUE(BeeCloud::sendBCReq(bill));
        letPaymentsEndWithoutReturning();
        beeCloud->answers = 0;
        setOnlineParams(c.params);

        auto url = NSURL::URLWithString(std::string(c.url) + "&orderNo=" + orderNo);
        ASSERT_TRUE(url);
        EXPECT_TRUE(delegate->application_openURL_sourceApplication_annotation(application, url,
                                                                              PaymentApp::BundleIdentifier,
                                                                              nullptr));
        loop().drain();
        EXPECT_EQ(beeCloud->answers, c.expected == Receiver::BeeCloud ? 1 : 0);
        EXPECT_EQ(ipaynow->results, c.expected == Receiver::Ipaynow ? 1 : 0);
    }
}

} // namespace
} // namespace zembu
