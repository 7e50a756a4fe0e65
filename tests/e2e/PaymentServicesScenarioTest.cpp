// Whole-app scenarios of the simulated payment services against the local app server: a return
// from the payment app counts only for the order the client has pending, and a paid Alipay or
// Ipaynow order reaches the records tab through the service's own notification of the server.
#include "support/AppScenarioFixture.h"

#include <gtest/gtest.h>
#include <httplib.h>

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
    const char* name;       // in the online "payments"
    const char* path;       // where its service notifies the server
    const char* afterPaying; // the script until the payment app is back
};

const Channel Alipay{"alipay", WebhookPath, "wait-text 支付结果\ntap-text 关闭\n"};
// Ipaynow shows nothing; the sign request and the payment app take about a second.
const Channel Ipaynow{"ipaynow", IpaynowCallbackPath, "wait 2\n"};

class PaymentServicesScenarioTest : public testing::AppScenarioFixture {
protected:
    PaymentServicesScenarioTest() : AppScenarioFixture(DeviceId) {}

    // A fresh installation talking to a new server whose online parameters list `payments`.
    void install(const std::string& payments) {
        freshInstall();
        startServer({"--payments", payments});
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
    auto result = run(std::string("payapp outcome cancelled\n") + formWith4000() +
                      "tap-text 支付\nwait-text 支付结果\nexpect-text 用户取消支付\ntap-text 关闭\n" + ForgedReturn +
                      "wait 1\nexpect-no-text 支付结果\n"
                      // Paid this time; the forged return comes while the payment app is open.
                      "payapp outcome paid\ntap-text 支付\n" +
                      ForgedReturn + "wait 0.5\nexpect-no-text 支付结果\nwait-text 支付结果\nexpect-text 支付成功\nquit\n");
    EXPECT_NE(result.errors.find("return zembu://safepay/?resultStatus=9000&orderNo=123456789 ignored"),
              std::string::npos)
        << result.errors;
    EXPECT_EQ(received(WebhookPath).size(), 1u) << "the paid order only: " << server->receivedRequests().dump();
}

TEST_F(PaymentServicesScenarioTest, APaidAlipayOrIpaynowOrderAppearsInTheRecordsTab) {
    for (const auto& channel : {Alipay, Ipaynow}) {
        SCOPED_TRACE(channel.name);
        install(std::string(channel.name) + ",apple");
        auto result = run(formWith4000() + "tap-text 支付\n" + channel.afterPaying + ToRecords +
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

TEST_F(PaymentServicesScenarioTest, ACancelledPaymentIsNotNotifiedAndDoesNotAppear) {
    for (const auto& channel : {Alipay, Ipaynow}) {
        SCOPED_TRACE(channel.name);
        install(std::string(channel.name) + ",apple");
        run(std::string("payapp outcome cancelled\n") + formWith4000() + "tap-text 支付\n" + channel.afterPaying +
            ToRecords + "expect-no-text \"" + PaidOrder + "\"\nquit\n");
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
