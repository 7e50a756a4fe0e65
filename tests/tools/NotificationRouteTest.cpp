/*
 * Tests the server's payment-notification routes end to end: each test starts a ServerProcess,
 * delivers signed iPayNow form notifications or BeeCloud JSON webhooks through
 * PaymentServiceClient, then reads the stored records back through AppClient. Notify closures wrap
 * one delivery, so a case table can mix good, forged and malformed notifications and replay them
 * as often as needed. The cases check the status each delivery gets (200, 400, 401, 409, 500),
 * that a repeated bill is stored once, that the signed amount must equal the catalogue price, that
 * servers sharing one data folder keep a bill for one device only, and that the sign route refuses
 * a notification's own text.
 */
#include "AppClient.h"
#include "PaymentServiceClient.h"
#include "RequestsAtOnce.h"
#include "platform/foundation/NSURL.h"
#include "support/ServerProcess.h"
#include "support/TemporaryFolder.h"

#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits>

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

// Builds the signed form only when the closure runs, so the same Notify can be delivered again, as
// the repeat-delivery test does.
Notify ipaynow(PaymentServiceClient::Fields fields, const std::string& secret = "") {
    // Captures the fields and secret by copy, so the closure outlives the caller's arguments.
    return [=](PaymentServiceClient& service) {
        return service.postIpaynow(PaymentServiceClient::signedIpaynowForm(fields, secret));
    };
}

Notify beeCloud(const Json& body) {
    return [=](PaymentServiceClient& service) {
        // One dump is both signed and posted, so the signature covers exactly the bytes the server
        // receives.
        auto text = body.dump();
        return service.postBeeCloud(text, PaymentServiceClient::beeCloudSignature(text));
    };
}

// Shared order fields for DEVICE-N, account 12345. Cases copy it and edit single fields, and the
// paid-order test stores it as card type 100 with a count of 1000.
const Json Order = PaymentServiceClient::orderFields("DEVICE-N", "12345");

// A notification of a paid order of 6 yuan, unless `amount` says otherwise.
Notify ipaynowPaid(const std::string& orderNumber, const Json& order, const std::string& amount = "600") {
    // The amount is set as text, which lets cases send a yuan form such as "6.00" beside the plain
    // fen value "600".
    auto fields = PaymentServiceClient::ipaynowNotification(orderNumber, order);
    fields["mhtOrderAmt"] = amount;
    return ipaynow(fields);
}

// A webhook of a paid bill of 600 fen, unless `totalFee` says otherwise, signed with the master
// secret unless `secret` is another.
Notify beeCloudPaid(const std::string& billNumber, const Json& order, const Json& totalFee = 600,
                    const std::string& secret = "") {
    auto body = PaymentServiceClient::beeCloudWebhook(billNumber, order);
    // Taken as Json so cases can send 0, 599, a fraction such as 600.0 or a number of any size,
    // each of which the server must judge on its own.
    body["total_fee"] = totalFee;
    // With no other secret, the webhook goes through beeCloud and its default signature. Otherwise
    // the exact dumped text is signed with HMAC-SHA256 under the given secret.
    if (secret.empty())
        return beeCloud(body);
    return [=](PaymentServiceClient& service) {
        auto text = body.dump();
        return service.postBeeCloud(text, testing::hmacSha256Hex(secret, text));
    };
}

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
    // A fresh server per case, so the one row expected belongs to that case alone.
    for (const auto& [name, notify, path] : cases) {
        ServerProcess server;
        PaymentServiceClient service(server);
        // The second delivery stands for the service retrying: it must still get 200 with
        // {"result":"ok"}, yet add no second row.
        for (int delivery = 0; delivery < 2; ++delivery) {
            auto reply = notify(service);
            ASSERT_TRUE(reply) << name;
            EXPECT_EQ(reply->status, 200) << name << " " << reply->body;
            EXPECT_EQ(Json::parse(reply->body), Json({{"result", "ok"}})) << name;
        }
        // Both deliveries are done by now, so exactly one row proves the repeat was recognised.
        auto rows = AppClient(server).records("DEVICE-N");
        ASSERT_EQ(rows.size(), 1u) << name;
        EXPECT_EQ(rows[0]["account"], "12345");
        EXPECT_EQ(rows[0]["type"], 100);
        EXPECT_EQ(rows[0]["n_count"], 1000);
        EXPECT_EQ(rows[0]["status"], 50) << name; // paid
        // The first recorded request is the first delivery, so its path shows which route handled
        // it.
        EXPECT_EQ(server.receivedRequests()[0]["path"], path);
    }
}

TEST(NotificationRouteTest, AnUnverifiedOrUnreadableNotificationIsRefusedAndNotKept) {
    auto ipaynowWith = [](const char* name, const std::string& value) {
        auto fields = PaymentServiceClient::ipaynowNotification("20160105083000123", Order);
        fields[name] = value;
        return fields;
    };
    // iPayNow carries the order fields as JSON text inside mhtReserved, so they are dumped first.
    // BeeCloud carries them as a JSON object in "optional".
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
    // Every case either fails its signature check (401) or carries a valid signature but content
    // the server must refuse (400).
    const Case cases[] = {
        {"ipaynow signed with another secret", ipaynow(goodIpaynow, "another-secret"), 401},
        {"ipaynow without a signature",
         [](PaymentServiceClient& service) {
             // A form that has no signature field at all.
             return service.postIpaynow("appId=1450000000000001&mhtOrderNo=1&transStatus=A001");
         },
         401},
        {"ipaynow changed after signing",
         [&](PaymentServiceClient& service) {
             // The account number is swapped for "99999" after signing, so the form no longer
             // matches its signature.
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
             // The signature over "bill_no=1" is valid, so only the body's failure to parse as
             // JSON can refuse it, giving 400 rather than 401.
             return service.postBeeCloud("bill_no=1", PaymentServiceClient::beeCloudSignature("bill_no=1"));
         },
         400},
    };
    // One server serves every case, since none of them may store a row.
    ServerProcess server;
    PaymentServiceClient service(server);
    for (const auto& [name, notify, status] : cases) {
        auto reply = notify(service);
        ASSERT_TRUE(reply) << name;
        EXPECT_EQ(reply->status, status) << name << " " << reply->body;
        // Parsing without exceptions turns a non-JSON body into a discarded value that has no
        // "error" key, so the expectation fails instead of throwing.
        EXPECT_TRUE(Json::parse(reply->body, nullptr, false).contains("error")) << name;
    }
    EXPECT_EQ(AppClient(server).records("DEVICE-N"), Json::array());
    auto log = server.errorOutput();
    EXPECT_THAT(log, HasSubstr("notification refused at /api/v1/purchase/ipaynow_callback"));
    EXPECT_THAT(log, HasSubstr("notification refused at /api/v1/purchase/beecloud_webhook"));
    // Neither signing secret from the development settings may appear in the server's error
    // output, refused notifications included.
    auto settings = ServerProcess::developmentSettings();
    for (const char* secret : {"IpaynowSignSecret", "BeeCloudMasterSecret"})
        EXPECT_THAT(log, Not(HasSubstr(settings[secret].get<std::string>()))) << secret;
}

TEST(NotificationRouteTest, AnOrderIsKeptOnlyWhenItsServiceSignedThatACatalogueProductWasPaidInFull) {
    // The order fields come from the app, the amount from the service: 1000 of card type 100 is a
    // product of 6 yuan, 99 of card type 200 one of 0 yuan.
    const Json buyer = PaymentServiceClient::orderFields("DEVICE-X", "67890");
    auto buyerWith = [&](const Json& changes) {
        auto order = buyer;
        order.update(changes);
        return order;
    };
    // Card type 200 with count 99 is the product priced at 0, so only an amount of "000" or 0 pays
    // for it in full.
    const Json freeProduct = {{"card_type", 200}, {"product_id", "rate"}, {"balance", 0}, {"count", 99}};
    // A webhook signed with the app secret instead of the master secret must get 401.
    const auto appSecret = ServerProcess::developmentSettings()["BeeCloudAppSecret"].get<std::string>();
    struct Case {
        const char* name;
        Notify notify;
        int status; // 200: kept for DEVICE-X
    };
    const Case cases[] = {
        {"ipaynow, true", ipaynowPaid("BILL-1", buyer), 200},
        {"beecloud, true", beeCloudPaid("BILL-1", buyer), 200},
        {"ipaynow, true, of 0 yuan", ipaynowPaid("BILL-1", buyerWith(freeProduct), "000"), 200},
        {"beecloud, true, of 0 yuan", beeCloudPaid("BILL-1", buyerWith(freeProduct), 0), 200},
        {"ipaynow, true, under a bill number BeeCloud keeps for another device", ipaynowPaid("KEPT-B", buyer),
         200},
        {"beecloud, signed with BeeCloudAppSecret", beeCloudPaid("BILL-1", buyer, 600, appSecret), 401},
        {"ipaynow, a count outside the catalogue", ipaynowPaid("BILL-1", buyerWith({{"count", 1001}})), 400},
        {"beecloud, a billion for 1 fen", beeCloudPaid("BILL-1", buyerWith({{"count", 1'000'000'000}}), 1),
         400},
        {"beecloud, the count of another card type", beeCloudPaid("BILL-1", buyerWith({{"count", 99}})), 400},
        {"ipaynow, an amount below the price", ipaynowPaid("BILL-1", buyer, "100"), 400},
        {"ipaynow, the price written in yuan", ipaynowPaid("BILL-1", buyer, "6.00"), 400},
        {"beecloud, an amount below the price", beeCloudPaid("BILL-1", buyer, 599), 400},
        {"beecloud, the price as a fraction", beeCloudPaid("BILL-1", buyer, 600.0), 400},
        {"ipaynow, a balance and amount that are not the price",
         ipaynowPaid("BILL-1", buyerWith({{"balance", 12}}), "1200"), 400},
        {"beecloud, the largest balance",
         beeCloudPaid("BILL-1", buyerWith({{"balance", std::numeric_limits<std::int64_t>::max()}})), 400},
        {"ipaynow, the same bill for another device", ipaynowPaid("KEPT-I", buyer), 409},
        {"beecloud, the same bill for another device", beeCloudPaid("KEPT-B", buyer), 409},
    };
    for (const auto& [name, notify, status] : cases) {
        ServerProcess server;
        PaymentServiceClient service(server);
        for (const auto& kept : {ipaynowPaid("KEPT-I", Order), beeCloudPaid("KEPT-B", Order)}) {
            auto reply = kept(service);
            ASSERT_TRUE(reply && reply->status == 200) << name;
        }
        auto reply = notify(service);
        ASSERT_TRUE(reply) << name;
        EXPECT_EQ(reply->status, status) << name << " " << reply->body;
        auto answer = Json::parse(reply->body, nullptr, false);
        // On success the reply must be exactly {"result":"ok"}; on refusal it only has to contain
        // an "error" key.
        EXPECT_TRUE(status == 200 ? answer == Json({{"result", "ok"}}) : answer.contains("error")) << name;
        EXPECT_EQ(AppClient(server).records("DEVICE-X").size(), status == 200 ? 1u : 0u) << name;
        EXPECT_EQ(AppClient(server).records("DEVICE-N").size(), 2u) << name;
    }
}

// Four servers share one data folder, and every bill is sent to all four at once, each time for a
// different device. Exactly one device may end up with it.
TEST(NotificationRouteTest, ABillIsKeptForOneDeviceWhenServersOnOneDataFolderTakeItsNotificationsAtOnce) {
    // Each bill is notified for as many devices as there are servers, one device at each server,
    // every notification in flight at once.
    constexpr int Bills = 100;
    testing::TemporaryFolder data;
    std::vector<std::unique_ptr<ServerProcess>> servers;
    for (int index = 0; index < 4; ++index)
        servers.push_back(std::make_unique<ServerProcess>(std::vector<std::string>{}, data.path()));
    auto deviceOf = [](int bill, std::size_t server) {
        return "DEVICE-" + std::to_string(bill) + "-" + std::to_string(server);
    };
    std::vector<testing::RequestAtOnce> requests;
    for (int bill = 0; bill < Bills; ++bill) {
        for (std::size_t server = 0; server < servers.size(); ++server) {
            auto fields = PaymentServiceClient::ipaynowNotification(
                "BILL-" + std::to_string(bill),
                PaymentServiceClient::orderFields(deviceOf(bill, server), "12345"));
            requests.push_back({servers[server]->port(),
                                testing::closingPost("/api/v1/purchase/ipaynow_callback",
                                                     PaymentServiceClient::signedIpaynowForm(fields),
                                                     "application/x-www-form-urlencoded")});
        }
    }
    // All 400 requests are sent at once, with one 60 second limit for the lot.
    auto replies = testing::sendAtOnce(requests, std::chrono::seconds(60));
    // Rows are read through the first server only. The test expects it to see rows written by any
    // of the four, since they share the folder.
    AppClient app(*servers[0]);
    for (int bill = 0; bill < Bills; ++bill) {
        int kept = 0;
        for (std::size_t server = 0; server < servers.size(); ++server) {
            // For example, bill 2 at server 3 is reply 2 * 4 + 3 = 11.
            const auto& reply = replies[std::size_t(bill) * servers.size() + server];
            ASSERT_TRUE(reply) << deviceOf(bill, server);
            // A server that lost the race for the bill must answer 409, and that device must get
            // no row.
            EXPECT_TRUE(reply->status == 200 || reply->status == 409)
                << deviceOf(bill, server) << " " << reply->status;
            auto rows = app.records(deviceOf(bill, server));
            EXPECT_EQ(rows.size(), reply->status == 200 ? 1u : 0u) << deviceOf(bill, server);
            kept += int(rows.size());
        }
        EXPECT_EQ(kept, 1) << "BILL-" << bill;
    }
}

TEST(NotificationRouteTest, ABillThatAnEarlierVersionKeptForTwoDevicesStaysARepeatForBoth) {
    testing::TemporaryFolder data;
    // A record in the stored form, already paid (status 50), all under the same bill BILL-TWICE.
    auto earlier = [](const std::string& device) {
        auto kept = testing::orderRecord(device, 100, "12345", 1000, "BILL-TWICE");
        kept["path"] = "/api/v1/purchase/beecloud_webhook";
        kept["status"] = 50;
        kept["create_time"] = "2016-01-05T08:30:00Z";
        return kept;
    };
    // The file is written and closed before the server starts, so the two records are there when
    // it loads the folder.
    std::ofstream(data.path() / "orders.json")
        << Json({{"orders", {earlier("DEVICE-A"), earlier("DEVICE-B")}}});
    ServerProcess server({}, data.path());
    PaymentServiceClient service(server);
    // DEVICE-A and DEVICE-B already hold the bill, so a new webhook counts as a repeat for each of
    // them. DEVICE-C is a new device and gets 409.
    for (auto [device, status] :
         {std::pair{"DEVICE-A", 200}, std::pair{"DEVICE-B", 200}, std::pair{"DEVICE-C", 409}}) {
        auto reply = beeCloudPaid("BILL-TWICE", PaymentServiceClient::orderFields(device, "12345"))(service);
        ASSERT_TRUE(reply) << device;
        EXPECT_EQ(reply->status, status) << device << " " << reply->body;
        // One row means the repeat added nothing to the record loaded from the file.
        EXPECT_EQ(AppClient(server).records(device).size(), status == 200 ? 1u : 0u) << device;
    }
}

// The sign request signs a text as a notification's signature is made, with the same secret: a
// notification's text sent to be signed would come back with a signature the server believes.
TEST(NotificationRouteTest, APaidNotificationCannotBeSignedThroughTheSignRequest) {
    ServerProcess server;
    AppClient app(server);
    // The sign route is addressed by the iPayNow app id from the development settings.
    const std::string signPath = "/api/v1/purchase/ipaynow_sign/" +
                                 ServerProcess::developmentSettings()["IpaynowAppID"].get<std::string>();
    auto fields = PaymentServiceClient::ipaynowNotification(
        "20160105083000789", PaymentServiceClient::orderFields("DEVICE-FORGED", "12345"));
    // What the callback checks the signature of.
    auto notificationText = PaymentServiceClient::ipaynowSignedText(fields);
    // The text is percent-escaped because it travels as one value of an urlencoded form.
    auto reply = app.http().Post(signPath, "sign_data=" + NSURL::percentEscape(notificationText),
                                 "application/x-www-form-urlencoded");
    ASSERT_TRUE(reply);
    // Besides the 400, the reply must carry no "data" key, so no signature comes back at all.
    EXPECT_EQ(reply->status, 400) << reply->body;
    EXPECT_FALSE(Json::parse(reply->body, nullptr, false).contains("data")) << reply->body;

    // An order's own pre-sign text is still signed.
    fields.erase("transStatus");
    fields.erase("nowPayOrderNo");
    reply = app.http().Post(
        signPath, "sign_data=" + NSURL::percentEscape(PaymentServiceClient::ipaynowSignedText(fields)),
        "application/x-www-form-urlencoded");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200) << reply->body;
    // Neither request may create a record for the device.
    EXPECT_EQ(app.records("DEVICE-FORGED"), Json::array());
}

TEST(NotificationRouteTest, NotificationsFollowTheFaultMode) {
    // In the json500 fault mode, the webhook is still received but answered with 500.
    ServerProcess server({"--fault", "json500"});
    PaymentServiceClient service(server);
    auto reply = beeCloud(PaymentServiceClient::beeCloudWebhook("20160105083000456", Order))(service);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 500);
    // The fault is cleared so that the record query below is served normally.
    server.setFault("none");
    EXPECT_EQ(AppClient(server).records("DEVICE-N"), Json::array());
    // The server's request log notes the fault mode that was active when the webhook arrived.
    EXPECT_EQ(server.receivedRequests()[0]["fault"], "json500");
}

} // namespace
} // namespace zembu
