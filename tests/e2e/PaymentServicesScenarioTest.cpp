// Whole-app scenarios of the simulated payment services against the local app server: a return
// from the payment app counts only for the order the client has pending, and a paid Alipay or
// Ipaynow order reaches the records tab through the service's own notification of the server.
#include "platform/foundation/JsonFile.h"
#include "support/AppProcess.h"
#include "support/ServerProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>

namespace zembu {
namespace {

constexpr const char* DeviceId = "3E7B9C1A-5D2F-4A8B-9C6E-0F1A2B3C4D5E";
constexpr const char* WebhookPath = "/api/v1/purchase/beecloud_webhook";
constexpr const char* IpaynowCallbackPath = "/api/v1/purchase/ipaynow_callback";
constexpr const char* PaidOrder = "账号 12345 购买了 4000名片赞";
constexpr const char* ForgedReturn = "open-url zembu://safepay/?resultStatus=9000&orderNo=123456789\n";

// The form of the 手机名片赞 tile once the online parameters have come, with 12345 saved as the
// account and the 4000 option picked.
constexpr const char* FormWith4000 = "wait-text QQ业务\ntap-text 手机名片赞\nwait-text 支付宝\ntap-text 请输入帐号\n"
                                     "type 12345\ntap-text 保存\ntap-text 4000名片赞 (¥12)\n";
// The records tab once its list has come.
constexpr const char* ToRecords = "tap-text 首页\ntap-text 记录\nwait-text 没有更多了\n";

struct Channel {
    const char* name;       // in the online "payments"
    const char* path;       // where its service notifies the server
    const char* afterPaying; // the script until the payment app is back
};

const Channel Alipay{"alipay", WebhookPath, "wait-text 支付结果\ntap-text 关闭\n"};
// Ipaynow shows nothing; the sign request and the payment app take about a second.
const Channel Ipaynow{"ipaynow", IpaynowCallbackPath, "wait 2\n"};

class PaymentServicesScenarioTest : public ::testing::Test {
protected:
    // A fresh installation with a known device id, talking to a new server.
    void install(const std::string& payments) {
        app = std::make_unique<testing::AppProcess>();
        JsonFile::save(app->dataFolder() / "advertising-identifier.json", {{"advertisingIdentifier", DeviceId}});
        server = std::make_unique<testing::ServerProcess>(std::vector<std::string>{"--payments", payments});
        app->environment = {{"ZEMBU_ServerBaseURL", server->baseUrl()}, {"ZEMBU_AvatarBaseURL", server->baseUrl()}};
    }

    // Runs the script; a run that does not finish well fails the test with the app's log.
    testing::AppRun run(const std::string& script) {
        auto result = app->run(script);
        EXPECT_EQ(result.exitStatus, 0) << result.errors;
        return result;
    }

    std::size_t receivedAt(const std::string& path) const {
        std::size_t count = 0;
        for (const auto& request : server->receivedRequests())
            count += request["path"] == path;
        return count;
    }

    // The records rows the server holds for this device.
    nlohmann::json records() const {
        httplib::Client client("127.0.0.1", server->port());
        auto reply = client.Get(std::string("/api/v1/cards/?device_id=") + DeviceId);
        return reply ? nlohmann::json::parse(reply->body, nullptr, false)["data"] : nlohmann::json();
    }

    std::unique_ptr<testing::ServerProcess> server;
    std::unique_ptr<testing::AppProcess> app;
};

TEST_F(PaymentServicesScenarioTest, AForgedReturnShowsNoSuccessAndThePendingOrdersRealReturnStillDoes) {
    install("alipay,apple");
    auto result = run(std::string("payapp outcome cancelled\n") + FormWith4000 +
                      "tap-text 支付\nwait-text 支付结果\nexpect-text 用户取消支付\ntap-text 关闭\n" + ForgedReturn +
                      "wait 1\nexpect-no-text 支付结果\n"
                      // Paid this time; the forged return comes while the payment app is open.
                      "payapp outcome paid\ntap-text 支付\n" +
                      ForgedReturn + "wait 0.5\nexpect-no-text 支付结果\nwait-text 支付结果\nexpect-text 支付成功\nquit\n");
    EXPECT_NE(result.errors.find("return zembu://safepay/?resultStatus=9000&orderNo=123456789 ignored"),
              std::string::npos)
        << result.errors;
    EXPECT_EQ(receivedAt(WebhookPath), 1u) << "the paid order only: " << server->receivedRequests().dump();
}

TEST_F(PaymentServicesScenarioTest, APaidAlipayOrIpaynowOrderAppearsInTheRecordsTab) {
    for (const auto& channel : {Alipay, Ipaynow}) {
        SCOPED_TRACE(channel.name);
        install(std::string(channel.name) + ",apple");
        auto result = run(std::string(FormWith4000) + "tap-text 支付\n" + channel.afterPaying + ToRecords +
                          "wait-text \"" + PaidOrder + "\"\nexpect-text 已支付\nquit\n");
        EXPECT_EQ(receivedAt(channel.path), 1u) << server->receivedRequests().dump();
        auto rows = records();
        ASSERT_EQ(rows.size(), 1u) << rows.dump();
        EXPECT_EQ(rows[0]["account"], "12345");
        EXPECT_EQ(rows[0]["type"], 100);
        EXPECT_EQ(rows[0]["n_count"], 4000);
        auto secrets = testing::ServerProcess::developmentSettings();
        for (const char* secret : {"IpaynowSignSecret", "BeeCloudAppSecret"})
            EXPECT_EQ(result.errors.find(secrets[secret].get<std::string>()), std::string::npos) << secret;
    }
}

TEST_F(PaymentServicesScenarioTest, ACancelledPaymentIsNotNotifiedAndDoesNotAppear) {
    for (const auto& channel : {Alipay, Ipaynow}) {
        SCOPED_TRACE(channel.name);
        install(std::string(channel.name) + ",apple");
        run(std::string("payapp outcome cancelled\n") + FormWith4000 + "tap-text 支付\n" + channel.afterPaying +
            ToRecords + "expect-no-text \"" + PaidOrder + "\"\nquit\n");
        EXPECT_EQ(receivedAt(channel.path), 0u) << server->receivedRequests().dump();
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
