// Whole-app scenarios of the simulated payment services against the local app server: a return
// from the payment app counts only for the order the client has pending, and a paid Alipay or
// Ipaynow order reaches the records tab through the service's own notification of the server,
// even when the server failed it and the app quit before a retry; a payment whose notification
// cannot be kept does not start, or, when that turns out only as it ends, is not reported paid.
#include "support/AppScenarioFixture.h"
#include "support/ReadOnlyFolder.h"
#include "support/SetAsideCopies.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <httplib.h>
#include <optional>
#include <sstream>

namespace zembu {
namespace {

constexpr const char* DeviceId = "3E7B9C1A-5D2F-4A8B-9C6E-0F1A2B3C4D5E";
constexpr const char* WebhookPath = "/api/v1/purchase/beecloud_webhook";
constexpr const char* IpaynowCallbackPath = "/api/v1/purchase/ipaynow_callback";
constexpr const char* PaidOrder = "账号 12345 购买了 4000名片赞";
constexpr const char* ForgedReturn = "open-url zembu://safepay/?resultStatus=9000&orderNo=123456789\n";

// The records tab once its list has come.
constexpr const char* ToRecords = "tap-text 首页\ntap-text 记录\nwait-text 没有更多了\n";

struct Channel {
    const char* name; // in the online "payments"
    const char* path; // where its service notifies the server
    // From the tap on 支付 until the app has had the answer to the last thing it asks the server
    // before the payment app opens (`lastAsked`).
    const char* untilLastAsked;
    const char* lastAsked;
    // From then until the payment app is back and the service's notification has had its reply.
    const char* untilNotified;
    const char* folder; // the service's folder in the data directory

    std::string afterPaying() const { return std::string("tap-text 支付\n") + untilLastAsked + untilNotified; }
};

const Channel Alipay{"alipay",
                     WebhookPath,
                     "",
                     "/api/v1/online_params",
                     "wait-text 支付结果\ntap-text 关闭\nwait-replies\n",
                     "beecloud"};
// Ipaynow shows nothing: the app has the sign request answered, and the payment app takes a second.
const Channel Ipaynow{"ipaynow",
                      IpaynowCallbackPath,
                      "wait-replies\n",
                      "/api/v1/purchase/ipaynow_sign/",
                      "wait 1.1\nwait-replies\n",
                      "ipaynow"};

class PaymentServicesScenarioTest : public testing::AppScenarioFixture {
protected:
    PaymentServicesScenarioTest() : AppScenarioFixture(DeviceId) {}

    // A fresh installation talking to a new server whose online parameters list `payments`.
    void install(const std::string& payments) {
        freshInstall();
        startServer({"--payments", payments});
    }

    // The notifications the channel's payment service keeps in the app's data directory.
    nlohmann::json keptNotifications(const Channel& channel) const {
        auto document = JsonFile::load(app->dataFolder() / channel.folder / "notifications.json");
        return document.is_object() ? document["notifications"] : nlohmann::json::array();
    }

    // The records rows the server holds for this device.
    nlohmann::json records() const {
        httplib::Client client("127.0.0.1", server->port());
        auto reply = client.Get("/api/v1/cards/?device_id=" + deviceId);
        return reply ? nlohmann::json::parse(reply->body, nullptr, false)["data"] : nlohmann::json();
    }
};

TEST_F(PaymentServicesScenarioTest, AForgedReturnShowsNoSuccessAndThePendingOrdersRealReturnStillDoes) {
    install("alipay,apple");
    auto result =
        run(std::string("payapp outcome cancelled\n") + formWith4000() +
            "tap-text 支付\nwait-text 支付结果\nexpect-text 用户取消支付\ntap-text 关闭\n" + ForgedReturn +
            "wait 0.2\nexpect-no-text 支付结果\n"
            // Paid this time; the forged return comes while the payment app is open.
            "payapp outcome paid\ntap-text 支付\n" +
            ForgedReturn +
            "wait 0.5\nexpect-no-text 支付结果\nwait-text 支付结果\nexpect-text 支付成功\n"
            // The notification goes out once it is kept on disk.
            "wait-replies\nquit\n");
    EXPECT_NE(result.errors.find("return zembu://safepay/?resultStatus=9000&orderNo=123456789 ignored"),
              std::string::npos)
        << result.errors;
    EXPECT_EQ(received(WebhookPath).size(), 1u) << "the paid order only: " << server->receivedRequests().dump();
}

TEST_F(PaymentServicesScenarioTest, APaidAlipayOrIpaynowOrderAppearsInTheRecordsTab) {
    for (const auto& channel : {Alipay, Ipaynow}) {
        SCOPED_TRACE(channel.name);
        install(std::string(channel.name) + ",apple");
        auto result = run(formWith4000() + channel.afterPaying() + ToRecords +
                          "wait-text \"" + PaidOrder + "\"\nexpect-text 已支付\nquit\n");
        EXPECT_EQ(received(channel.path).size(), 1u) << server->receivedRequests().dump();
        auto rows = records();
        ASSERT_EQ(rows.size(), 1u) << rows.dump();
        EXPECT_EQ(rows[0]["account"], "12345");
        EXPECT_EQ(rows[0]["type"], 100);
        EXPECT_EQ(rows[0]["n_count"], 4000);
        auto secrets = testing::ServerProcess::developmentSettings();
        for (const char* secret : {"IpaynowSignSecret", "BeeCloudAppSecret", "BeeCloudMasterSecret"})
            EXPECT_EQ(result.errors.find(secrets[secret].get<std::string>()), std::string::npos) << secret;
    }
}

// The server failed the notification and the app quit before the first retry: the next launch
// posts it, as it was signed, and the order is on the server once.
TEST_F(PaymentServicesScenarioTest,
       APaidOrderWhoseNotificationFailedBeforeAQuitReachesTheServerAtTheNextLaunch) {
    for (const auto& channel : {Alipay, Ipaynow}) {
        SCOPED_TRACE(channel.name);
        install(std::string(channel.name) + ",apple");
        // The failed post has its reply well within the 5 s before its retry, and the app quits.
        auto first = runBreakingTheServerAfter(channel.lastAsked,
                                               formWith4000() + "tap-text 支付\n" + channel.untilLastAsked,
                                               "json500", std::string(channel.untilNotified) + "quit\n");
        auto failed = received(channel.path);
        ASSERT_EQ(failed.size(), 1u) << server->receivedRequests().dump();
        EXPECT_EQ(failed[0]["fault"], "json500");
        EXPECT_NE(first.errors.find("not delivered (status 500); trying again in 5 s"), std::string::npos)
            << first.errors;
        EXPECT_EQ(keptNotifications(channel).size(), 1u) << "kept in the data directory";

        server->setFault("none");
        EXPECT_EQ(records(), nlohmann::json::array()) << "not on the server yet";
        server->clearReceivedRequests();
        run("wait-text QQ业务\n" + std::string(ToRecords) + "wait-text \"" + PaidOrder +
            "\"\nexpect-text 已支付\nquit\n");
        auto posted = received(channel.path);
        ASSERT_EQ(posted.size(), 1u) << server->receivedRequests().dump();
        EXPECT_EQ(posted[0].value("body", "") + posted[0].value("body_hex", ""),
                  failed[0].value("body", "") + failed[0].value("body_hex", ""))
            << "the same notification";
        EXPECT_FALSE(posted[0].contains("refused")) << posted[0].dump();
        EXPECT_EQ(records().size(), 1u) << records().dump();
        EXPECT_EQ(keptNotifications(channel), nlohmann::json::array()) << "taken: nothing left to post";
    }
}

TEST_F(PaymentServicesScenarioTest,
       ANotificationNextToAnEntryNested100000DeepIsPostedOnceAndTheFileSetAsideAsItWas) {
    install("alipay,apple");
    // A notification the server failed, kept by the app that then quit.
    runBreakingTheServerAfter(Alipay.lastAsked, formWith4000() + "tap-text 支付\n" + Alipay.untilLastAsked,
                              "json500", std::string(Alipay.untilNotified) + "quit\n");
    ASSERT_EQ(keptNotifications(Alipay).size(), 1u);
    auto file = app->dataFolder() / Alipay.folder / "notifications.json";
    std::stringstream kept;
    kept << std::ifstream(file).rdbuf();
    auto text = kept.str();
    text.insert(text.rfind(']'), "," + std::string(100000, '[') + std::string(100000, ']'));
    std::ofstream(file) << text;

    server->setFault("none");
    server->clearReceivedRequests();
    run("wait-text QQ业务\nwait-replies\nquit\n");
    run("wait-text QQ业务\nwait-replies\nquit\n");
    EXPECT_EQ(received(Alipay.path).size(), 1u) << server->receivedRequests().dump();
    EXPECT_EQ(records().size(), 1u) << records().dump();
    EXPECT_EQ(keptNotifications(Alipay), nlohmann::json::array());
    auto setAside = testing::setAsideCopies(file);
    ASSERT_EQ(setAside.size(), 1u);
    EXPECT_EQ(setAside[0].size(), text.size());
    EXPECT_TRUE(setAside[0] == text) << "the bytes the file was";
}

TEST_F(PaymentServicesScenarioTest, ACancelledPaymentIsNotNotifiedAndDoesNotAppear) {
    for (const auto& channel : {Alipay, Ipaynow}) {
        SCOPED_TRACE(channel.name);
        install(std::string(channel.name) + ",apple");
        auto result = run(std::string("payapp outcome cancelled\n") + formWith4000() + channel.afterPaying() +
                          ToRecords + "expect-no-text \"" + PaidOrder + "\"\nquit\n");
        EXPECT_EQ(received(channel.path).size(), 0u) << server->receivedRequests().dump();
        EXPECT_EQ(records(), nlohmann::json::array());
        // The payment did go to the payment app (Alipay's alert showed its cancel above).
        if (channel.path == IpaynowCallbackPath)
            EXPECT_NE(result.errors.find("payData: "), std::string::npos) << result.errors;
    }
}

TEST_F(PaymentServicesScenarioTest, APaymentWhoseNotificationCannotBeKeptDoesNotStart) {
    for (const auto& channel : {Alipay, Ipaynow}) {
        SCOPED_TRACE(channel.name);
        install(std::string(channel.name) + ",apple");
        auto folder = app->dataFolder() / channel.folder;
        std::filesystem::create_directories(folder);
        testing::ReadOnlyFolder readOnly(folder);
        if (!readOnly.holds())
            GTEST_SKIP() << "this machine cannot make a folder read-only";
        auto result =
            run(formWith4000() +
                "tap-text 支付\nwait-text 错误\nexpect-text \"订单无法保存, 请稍后再试\"\ntap-text 好的\n"
                // Long enough for a payment app to have come back.
                "wait 2\nwait-replies\nexpect-no-text 支付结果\nexpect-text 支付\nquit\n");
        EXPECT_NE(result.errors.find(" payment: its order could not be kept on the device"),
                  std::string::npos)
            << result.errors;
        for (const auto& request : received())
            EXPECT_FALSE(request["path"].get<std::string>().starts_with("/api/v1/purchase/"))
                << "nothing of a payment is asked or told: " << request.dump();
        EXPECT_EQ(records(), nlohmann::json::array());
    }
}

// The service's folder turns read-only while the user pays: the payment fails rather than be
// reported paid with no record of it, and nothing is posted.
TEST_F(PaymentServicesScenarioTest, APaymentWhoseNotificationCannotBeKeptWhenItEndsIsNotReportedPaid) {
    for (const auto& channel : {Alipay, Ipaynow}) {
        SCOPED_TRACE(channel.name);
        install(std::string(channel.name) + ",apple");
        auto folder = app->dataFolder() / channel.folder;
        std::optional<testing::ReadOnlyFolder> readOnly;
        // The check at the tap on 支付 writes the service's file; the payment ends only in the second part.
        auto makeReadOnly = [&] {
            EXPECT_TRUE(testing::eventually([&] {
                return std::filesystem::exists(folder / "notifications.json");
            })) << "the payment did not start";
            readOnly.emplace(folder);
        };
        // Alipay shows the outcome; Ipaynow shows none.
        std::string outcome = channel.path == WebhookPath ? "wait-text 支付结果\nexpect-text 支付失败\n" : "";
        auto result = app->runInTwoParts(formWith4000() + "tap-text 支付\n", makeReadOnly,
                                         std::string(channel.untilLastAsked) + outcome +
                                             channel.untilNotified + "expect-no-text 支付成功\n" + ToRecords +
                                             "expect-no-text \"" + PaidOrder + "\"\nquit\n");
        if (!readOnly || !readOnly->holds())
            GTEST_SKIP() << "this machine cannot make a folder read-only";
        EXPECT_EQ(result.exitStatus, 0) << result.errors;
        EXPECT_NE(result.errors.find("could not be recorded as paid; the payment fails"), std::string::npos)
            << result.errors;
        EXPECT_EQ(received(channel.path).size(), 0u) << server->receivedRequests().dump();
        EXPECT_EQ(records(), nlohmann::json::array());
    }
}

TEST_F(PaymentServicesScenarioTest, AMalformedWebhookAddressStopsStartUpNamingIt) {
    install("alipay");
    app->environment["ZEMBU_BeeCloudWebhookURL"] = "ftp://127.0.0.1/hook";
    auto result = app->run("quit\n");
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.errors.find("BeeCloudWebhookURL (from ZEMBU_BeeCloudWebhookURL)"), std::string::npos)
        << result.errors;
}

} // namespace
} // namespace zembu
