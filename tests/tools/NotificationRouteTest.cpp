#include "AppClient.h"
#include "PaymentServiceClient.h"
#include "support/ServerProcess.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zembu {
namespace {

using testing::AppClient;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::PaymentServiceClient;
using testing::ServerProcess;
using Json = nlohmann::json;

// Posts one notification through the payment service's client.
using Notify = std::function<httplib::Result(PaymentServiceClient&)>;

Notify ipaynow(PaymentServiceClient::Fields fields, const std::string& secret = "") {
    return [=](PaymentServiceClient& service) {
        return service.postIpaynow(PaymentServiceClient::signedIpaynowForm(fields, secret));
    };
}

Notify beeCloud(const Json& body) {
    return [=](PaymentServiceClient& service) {
        auto text = body.dump();
        return service.postBeeCloud(text, PaymentServiceClient::beeCloudSignature(text));
    };
}

const Json Order = PaymentServiceClient::orderFields("DEVICE-N", "12345");

TEST(NotificationRouteTest, APaidOrderIsKeptOnceWithTheServiceOrderNumber) {
    struct Case {
        const char* name;
        Notify notify;
        std::string path;
    };
    const Case cases[] = {
        {"ipaynow", ipaynow(PaymentServiceClient::ipaynowNotification("20160105083000123", Order)),
         "/api/v1/purchase/ipaynow_callback"},
        {"beecloud", beeCloud(PaymentServiceClient::beeCloudWebhook("20160105083000456", Order)),
         "/api/v1/purchase/beecloud_webhook"},
    };
    for (const auto& [name, notify, path] : cases) {
        ServerProcess server;
        PaymentServiceClient service(server);
        for (int delivery = 0; delivery < 2; ++delivery) {
            auto reply = notify(service);
            ASSERT_TRUE(reply) << name;
            EXPECT_EQ(reply->status, 200) << name << " " << reply->body;
            EXPECT_EQ(Json::parse(reply->body), Json({{"result", "ok"}})) << name;
        }
        auto rows = AppClient(server).records("DEVICE-N");
        ASSERT_EQ(rows.size(), 1u) << name;
        EXPECT_EQ(rows[0]["account"], "12345");
        EXPECT_EQ(rows[0]["type"], 100);
        EXPECT_EQ(rows[0]["n_count"], 1000);
        EXPECT_EQ(rows[0]["status"], 50) << name; // paid
        EXPECT_EQ(server.receivedRequests()[0]["path"], path);
    }
}

TEST(NotificationRouteTest, AnUnverifiedOrUnreadableNotificationIsRefusedAndNotKept) {
    auto ipaynowWith = [](const char* name, const std::string& value) {
        auto fields = PaymentServiceClient::ipaynowNotification("20160105083000123", Order);
        fields[name] = value;
        return fields;
    };
    auto ipaynowOrder = [&](const char* name, const Json& value) {
        auto order = Order;
        order[name] = value;
        return ipaynowWith("mhtReserved", order.dump());
    };
    auto beeCloudWith = [](const char* name, const Json& value) {
        auto body = PaymentServiceClient::beeCloudWebhook("20160105083000456", Order);
        body[name] = value;
        return body;
    };
    auto beeCloudOrder = [&](const char* name, const Json& value) {
        auto order = Order;
        order[name] = value;
        return beeCloudWith("optional", order);
    };
    const auto goodWebhook = PaymentServiceClient::beeCloudWebhook("20160105083000456", Order).dump();
    const auto goodIpaynow = PaymentServiceClient::ipaynowNotification("20160105083000123", Order);
    struct Case {
        const char* name;
        Notify notify;
        int status;
    };
    const Case cases[] = {
        {"ipaynow signed with another secret", ipaynow(goodIpaynow, "another-secret"), 401},
        {"ipaynow without a signature",
         [](PaymentServiceClient& service) {
             return service.postIpaynow("appId=1450000000000001&mhtOrderNo=1&transStatus=A001");
         },
         401},
        {"ipaynow changed after signing",
         [&](PaymentServiceClient& service) {
             auto form = PaymentServiceClient::signedIpaynowForm(goodIpaynow);
             return service.postIpaynow(form.replace(form.find("12345"), 5, "99999"));
         },
         401},
        {"ipaynow of another merchant", ipaynow(ipaynowWith("appId", "1450000000000002")), 400},
        {"ipaynow not paid", ipaynow(ipaynowWith("transStatus", "A002")), 400},
        {"ipaynow without an order number", ipaynow(ipaynowWith("mhtOrderNo", "")), 400},
        {"ipaynow order fields not JSON", ipaynow(ipaynowWith("mhtReserved", "account=12345")), 400},
        {"ipaynow order fields nested deep",
         ipaynow(ipaynowWith("mhtReserved", std::string(1000, '[') + std::string(1000, ']'))), 400},
        {"ipaynow card type outside the catalogue", ipaynow(ipaynowOrder("card_type", 600)), 400},
        {"ipaynow negative count", ipaynow(ipaynowOrder("count", -1)), 400},
        {"ipaynow balance as text", ipaynow(ipaynowOrder("balance", "6")), 400},
        {"ipaynow broken form",
         [](PaymentServiceClient& service) { return service.postIpaynow("appId=%zz&signature=0"); }, 400},
        {"beecloud signed with another secret",
         [&](PaymentServiceClient& service) {
             return service.postBeeCloud(goodWebhook, testing::hmacSha256Hex("another-secret", goodWebhook));
         },
         401},
        {"beecloud without a signature",
         [&](PaymentServiceClient& service) { return service.postBeeCloud(goodWebhook, ""); }, 401},
        {"beecloud of another app", beeCloud(beeCloudWith("app_id", "c5d1cba1-5e3f-4ba0-941d-9b0a371fe710")),
         400},
        {"beecloud not paid", beeCloud(beeCloudWith("trade_success", false)), 400},
        {"beecloud paid as text", beeCloud(beeCloudWith("trade_success", "true")), 400},
        {"beecloud without a bill number", beeCloud(beeCloudWith("bill_no", "")), 400},
        {"beecloud order fields not an object", beeCloud(beeCloudWith("optional", Order.dump())), 400},
        {"beecloud without a device id", beeCloud(beeCloudOrder("device_id", nullptr)), 400},
        {"beecloud card type outside the catalogue", beeCloud(beeCloudOrder("card_type", 150)), 400},
        {"beecloud body not JSON",
         [](PaymentServiceClient& service) {
             return service.postBeeCloud("bill_no=1", PaymentServiceClient::beeCloudSignature("bill_no=1"));
         },
         400},
    };
    ServerProcess server;
    PaymentServiceClient service(server);
    for (const auto& [name, notify, status] : cases) {
        auto reply = notify(service);
        ASSERT_TRUE(reply) << name;
        EXPECT_EQ(reply->status, status) << name << " " << reply->body;
        EXPECT_TRUE(Json::parse(reply->body, nullptr, false).contains("error")) << name;
    }
    EXPECT_EQ(AppClient(server).records("DEVICE-N"), Json::array());
    auto log = server.errorOutput();
    EXPECT_THAT(log, HasSubstr("notification refused at /api/v1/purchase/ipaynow_callback"));
    EXPECT_THAT(log, HasSubstr("notification refused at /api/v1/purchase/beecloud_webhook"));
    auto settings = ServerProcess::developmentSettings();
    for (const char* secret : {"IpaynowSignSecret", "BeeCloudMasterSecret"})
        EXPECT_THAT(log, Not(HasSubstr(settings[secret].get<std::string>()))) << secret;
}

TEST(NotificationRouteTest, NotificationsFollowTheFaultMode) {
    ServerProcess server({"--fault", "json500"});
    PaymentServiceClient service(server);
    auto reply = beeCloud(PaymentServiceClient::beeCloudWebhook("20160105083000456", Order))(service);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 500);
    server.setFault("none");
    EXPECT_EQ(AppClient(server).records("DEVICE-N"), Json::array());
    EXPECT_EQ(server.receivedRequests()[0]["fault"], "json500");
}

} // namespace
} // namespace zembu
