/*
 * End-to-end tests of the local app server. Each test starts its own zembu-server child through
 * ServerProcess. It talks to the server through AppClient or a plain httplib client and watches
 * the server only from outside: through replies, the device's stored records, the request log from
 * the admin routes, and the error log file. Some tests start one server per case, so flags cannot
 * carry over. Others send all cases to one server, so that a refused order must also leave no
 * stored row behind.
 */
#include "AppClient.h"
#include "PaymentServiceClient.h"
#include "support/ServerProcess.h"
#include "support/TemporaryFolder.h"

#include <chrono>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <regex>

namespace zembu {
namespace {

using testing::AppClient;
using testing::encrypted;
using ::testing::HasSubstr;
using testing::orderRecord;
using testing::ServerProcess;
using Json = nlohmann::json;

TEST(AppServerTest, OnlineParamsFromFlags) {
    struct Case {
        std::vector<std::string> flags;
        Json expected;
    };
    // An empty --payments value gives an empty array, not an array holding one empty string.
    const Case cases[] = {
        {{}, {{"status", 0}, {"payments", {"apple", "alipay"}}, {"show_bmob", false}}},
        {{"--status", "1", "--payments", "bmob,alipay,other", "--show-bmob"},
         {{"status", 1}, {"payments", {"bmob", "alipay", "other"}}, {"show_bmob", true}}},
        {{"--payments", ""}, {{"status", 0}, {"payments", Json::array()}, {"show_bmob", false}}},
    };
    for (const auto& [flags, expected] : cases) {
        // A fresh server for each case, so the flags of one case cannot affect the next.
        ServerProcess server(flags);
        auto reply = AppClient(server).http().Get("/api/v1/online_params?device_id=D1");
        ASSERT_TRUE(reply);
        EXPECT_EQ(Json::parse(reply->body), expected) << ::testing::PrintToString(flags);
    }
}

// The file sets status 2, and --status 1 given after it wins. The file's payments string and its
// extra member pass through unchanged.
TEST(AppServerTest, OnlineParamsFromAFileWithFlagsOnTopAndReplacedByAdmin) {
    testing::TemporaryFolder folder;
    auto file = folder.path() / "params.json";
    std::ofstream(file) << R"({"status": 2, "payments": "apple", "extra": [1]})";
    ServerProcess server({"--online-params", file.string(), "--status", "1"});
    AppClient app(server);

    auto reply = app.http().Get("/api/v1/online_params?device_id=D1");
    ASSERT_TRUE(reply);
    EXPECT_EQ(Json::parse(reply->body), Json::parse(R"({"status": 1, "payments": "apple", "extra": [1]})"));

    // The admin route replaces the whole parameter object; status and extra are gone afterwards,
    // not merged.
    server.setOnlineParams({{"payments", {"ipaynow"}}});
    reply = app.http().Get("/api/v1/online_params?device_id=D1");
    ASSERT_TRUE(reply);
    EXPECT_EQ(Json::parse(reply->body), Json::parse(R"({"payments": ["ipaynow"]})"));
}

TEST(AppServerTest, OrdersComeBackInTheRecordsOfTheirDeviceOnlyNewestFirst) {
    ServerProcess server;
    AppClient app(server);
    // Taken before posting, so the stored create_time can be checked to within 5 s of it.
    auto started = std::chrono::system_clock::now();

    auto reply = app.postCard(orderRecord("DEVICE-A", 100, "12345", 8000));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_TRUE(Json::parse(reply->body).is_object());
    // Posted through the second order route but read back from the same records as cards.
    ASSERT_TRUE(app.postOrder("/api/v1/purchase/bmob_sign",
                              encrypted(orderRecord("DEVICE-A", 400, "67890", 2000).dump())));
    // An empty account and a count of 0 are still accepted as an order.
    ASSERT_TRUE(app.postCard(orderRecord("DEVICE-B", 200, "", 0)));

    auto rows = app.records("DEVICE-A");
    ASSERT_EQ(rows.size(), 2u);
    // A store purchase is posted once paid (50); a Bmob order before the user pays (0).
    EXPECT_EQ(rows[0]["account"], "67890");
    EXPECT_EQ(rows[0]["type"], 400);
    EXPECT_EQ(rows[0]["n_count"], 2000);
    EXPECT_EQ(rows[0]["status"], 0);
    EXPECT_EQ(rows[1]["account"], "12345");
    EXPECT_EQ(rows[1]["type"], 100);
    EXPECT_EQ(rows[1]["n_count"], 8000);
    EXPECT_EQ(rows[1]["status"], 50);

    // create_time is UTC to the second with a trailing Z, so timegm, not mktime, turns it into a
    // time point.
    std::string time = rows[1]["create_time"];
    ASSERT_TRUE(std::regex_match(time, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"))) << time;
    std::tm parts{};
    ::strptime(time.c_str(), "%Y-%m-%dT%H:%M:%SZ", &parts);
    auto made = std::chrono::system_clock::from_time_t(::timegm(&parts));
    EXPECT_LE(std::chrono::abs(made - started), std::chrono::seconds(5));

    auto deviceB = app.records("DEVICE-B");
    ASSERT_EQ(deviceB.size(), 1u);
    EXPECT_EQ(deviceB[0]["account"], "");
    EXPECT_EQ(deviceB[0]["n_count"], 0);
    // A device with no orders gives an empty array.
    EXPECT_EQ(app.records("DEVICE-C"), Json::array());
}

TEST(AppServerTest, ReceivedRequestsShowWhatTheAppSent) {
    ServerProcess server;
    AppClient app(server);
    auto record = orderRecord("DEVICE-A", 100, "12345", 8000);
    std::string body = encrypted(record.dump());
    ASSERT_TRUE(app.postCard(record));
    // The request log records requests that match no route too.
    ASSERT_TRUE(app.http().Get("/api/v1/cards?device_id=DEVICE-A")); // no trailing slash: not the route

    auto received = server.receivedRequests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0]["method"], "POST");
    EXPECT_EQ(received[0]["path"], "/api/v1/cards/");
    EXPECT_EQ(received[0]["query"], "");
    // Only the three App-* headers are kept; the client's own headers, such as Host, are not.
    EXPECT_EQ(received[0]["headers"],
              Json::parse(R"({"App-ID": "1000", "App-Version": "1.0", "App-DeviceId": "D-LAUNCH"})"));
    EXPECT_EQ(received[0]["content_type"], "application/json");
    // The server logs the decrypted record along with the raw body.
    EXPECT_EQ(received[0]["record"], record);
    // Two hex digits per ciphertext byte.
    EXPECT_EQ(received[0]["body_hex"].get<std::string>().size(), body.size() * 2);
    EXPECT_EQ(received[1]["path"], "/api/v1/cards");
    EXPECT_EQ(received[1]["query"], "device_id=DEVICE-A");
    // A plain GET carries none of the App-* headers, so its logged headers are an empty object.
    EXPECT_EQ(received[1]["headers"], Json::object());

    server.clearReceivedRequests();
    EXPECT_EQ(server.receivedRequests(), Json::array());
}

TEST(AppServerTest, BadOrderBodiesAreRefusedAndNotStored) {
    auto good = orderRecord("DEVICE-A", 100, "12345", 8000);
    std::string tampered = encrypted(good.dump());
    // Flips one bit of one ciphertext byte, so the body no longer decrypts to the original record.
    tampered[3] ^= 0x20;
    auto without = [&](const char* key) {
        auto record = good;
        record.erase(key);
        return encrypted(record.dump());
    };
    auto with = [&](const char* key, Json value) {
        auto record = good;
        record[key] = value;
        return encrypted(record.dump());
    };
    struct Case {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        {"empty", ""},
        {"short", encrypted(good.dump()).substr(0, 15)},
        {"not whole blocks", encrypted(good.dump()).substr(0, 40)},
        {"garbage", "this is not a cipher text at all"},
        {"tampered", tampered},
        {"plain JSON", good.dump()},
        {"not JSON", encrypted("device_id=DEVICE-A")},
        {"not an object", encrypted("[1, 2, 3]")},
        {"no account", without("account")},
        {"no transaction id", without("transaction_id")},
        {"card type as text", with("card_type", "100")},
        {"count as a fraction", with("n_count", 8000.5)},
        {"count as a whole float", with("n_count", 8000.0)},
        {"device id as a number", with("device_id", 42)},
        {"balance null", with("n_balance", nullptr)},
        {"card type outside the catalogue", with("card_type", 600)},
        {"negative count", with("n_count", -1)},
        {"negative balance", with("n_balance", -6)},
    };
    // One server for all cases, so the final records check shows that no refused body was stored.
    ServerProcess server;
    AppClient app(server);
    for (const auto& [name, body] : cases) {
        // Each bad body goes to both order routes and must get 400 at each.
        for (const char* path : {"/api/v1/cards/", "/api/v1/purchase/bmob_sign"}) {
            auto reply = app.postOrder(path, body);
            ASSERT_TRUE(reply) << name;
            EXPECT_EQ(reply->status, 400) << name << " at " << path;
        }
    }
    EXPECT_EQ(app.records("DEVICE-A"), Json::array());
    // The refusals are also written to the server's error output.
    EXPECT_THAT(server.errorOutput(), HasSubstr("order refused at /api/v1/cards/"));
}

// Orders are matched on device id together with transaction id. A repeat gets the same reply and
// adds no row.
TEST(AppServerTest, ARepeatedOrderIsKeptOnceAndAnsweredAlike) {
    ServerProcess server;
    AppClient app(server);
    auto record = orderRecord("DEVICE-A", 100, "12345", 8000);
    // A slow reply and a relaunch, an app killed mid-post, an HTTP client's own retry: the same
    // order comes again.
    for (int post = 0; post < 3; ++post) {
        auto reply = app.postCard(record);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200) << post;
        EXPECT_EQ(Json::parse(reply->body), Json({{"result", "ok"}})) << post;
    }
    // A repeat with other fields keeps the first, with a warning.
    auto changed = record;
    // The transaction id stays "T-12345" because it is already set in the record, so this counts
    // as a repeat with a different account.
    changed["account"] = "67890";
    auto reply = app.postCard(changed);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(Json::parse(reply->body), Json({{"result", "ok"}}));

    auto rows = app.records("DEVICE-A");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["account"], "12345");
    EXPECT_THAT(server.errorOutput(),
                HasSubstr("repeats transaction T-12345 of device DEVICE-A with other fields"));

    // The same transaction id from another device is another order.
    ASSERT_TRUE(app.postCard(orderRecord("DEVICE-B", 100, "12345", 8000)));
    EXPECT_EQ(app.records("DEVICE-B").size(), 1u);
}

TEST(AppServerTest, JsonNestedTooDeepOrNamingAMemberTwiceIsRefusedAndTheServerLives) {
    // For example, nested(2, "x") is "[[x]]".
    auto nested = [](int levels, const std::string& inside) {
        return std::string(std::size_t(levels), '[') + inside + std::string(std::size_t(levels), ']');
    };
    auto recordWithAccount = [](const std::string& account) {
        auto text = orderRecord("DEVICE-A", 100, "ACCOUNT", 8000).dump();
        // Swaps the 9-character quoted placeholder for raw JSON text, so the account can be any
        // value, not just a string.
        return text.replace(text.find("\"ACCOUNT\""), 9, account);
    };
    ServerProcess server;
    AppClient app(server);
    // 150000 levels would exhaust the stack of a recursive parser; the server must answer 400 and
    // keep running. Thirty-two arrays inside the record object make 33 levels.
    for (const auto& plain : {nested(150'000, ""), recordWithAccount(nested(32, "\"[[[\""))}) {
        auto reply = app.postOrder("/api/v1/cards/", encrypted(plain));
        ASSERT_TRUE(reply) << "the server died";
        EXPECT_EQ(reply->status, 400);
        EXPECT_THAT(reply->body, HasSubstr("nested deeper than 32 levels"));
    }
    // Nor does the admin route that sets the online parameters take such JSON.
    httplib::Client admin("127.0.0.1", server.port());
    // The admin route must reject over-deep JSON in the same way.
    auto refused = admin.Post("/admin/online_params", nested(150'000, ""), "application/json");
    ASSERT_TRUE(refused) << "the server died";
    EXPECT_EQ(refused->status, 400);
    // 32 levels are read (and refused only for what they are); brackets in strings do not count.
    auto reply = app.postOrder("/api/v1/cards/", encrypted(recordWithAccount(nested(31, "\"[[[\""))));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 400);
    // The message sits inside a JSON string in the reply, hence the escaped quotes.
    EXPECT_THAT(reply->body, HasSubstr("\\\"account\\\" must be a string"));

    // Nor an order naming its account twice: which of the two was meant is not for the server to pick.
    reply = app.postOrder("/api/v1/cards/", encrypted(recordWithAccount(R"("12345", "account": "54321")")));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 400);
    EXPECT_THAT(reply->body, HasSubstr("naming a member twice"));

    // After all the refusals, a good order is still taken and stored.
    reply = app.postCard(orderRecord("DEVICE-A", 100, "12345", 8000));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(app.records("DEVICE-A").size(), 1u);
}

TEST(AppServerTest, TheRequestLogKeepsTheLastThousandRequestsWithTextsCut) {
    ServerProcess server;
    AppClient app(server);
    // Keep-alive reuses one connection for the 1005 requests instead of opening a new one each
    // time.
    app.http().set_keep_alive(true);
    for (int index = 0; index < 1005; ++index)
        ASSERT_TRUE(app.http().Get("/api/v1/online_params?device_id=D" + std::to_string(index)));
    auto received = server.receivedRequests();
    // Only the newest 1000 are kept: D0 to D4 are dropped, so the log runs from D5 to D1004.
    ASSERT_EQ(received.size(), 1000u);
    EXPECT_EQ(received.front()["query"], "device_id=D5");
    EXPECT_EQ(received.back()["query"], "device_id=D1004");

    server.clearReceivedRequests();
    const std::string signPath = "/api/v1/purchase/ipaynow_sign/" +
                                 ServerProcess::developmentSettings()["IpaynowAppID"].get<std::string>();
    ASSERT_TRUE(app.http().Post(signPath, "sign_data=" + std::string(5'000, 'a'),
                                "application/x-www-form-urlencoded"));
    ASSERT_TRUE(app.postCard(orderRecord("DEVICE-A", 100, std::string(10'000, '1'), 8000)));
    received = server.receivedRequests();
    // The admin calls themselves do not appear in the log.
    ASSERT_EQ(received.size(), 2u);
    // The 5010-character body is cut to 4096 characters and flagged.
    EXPECT_EQ(received[0]["body"].get<std::string>().size(), 4096u);
    EXPECT_EQ(received[0]["body_cut"], true);
    // The decoded sign_data text is cut separately to 4096 characters.
    EXPECT_EQ(received[0]["sign_text"].get<std::string>().size(), 4096u);
    EXPECT_EQ(received[0]["sign_text_cut"], true);
    // A 10000-character account makes the ciphertext longer than 4096 bytes, so its hex is cut to
    // 8192 characters.
    EXPECT_EQ(received[1]["body_hex"].get<std::string>().size(), 2 * 4096u);
    EXPECT_EQ(received[1]["body_hex_cut"], true);
    EXPECT_EQ(received[1]["record_text"].get<std::string>().size(), 4096u);
    EXPECT_EQ(received[1]["record_text_cut"], true);
}

TEST(AppServerTest, IpaynowSignatureIsTheMd5OfTheUnescapedTextAndTheSecret) {
    const std::string presign =
        "appId=1450000000000001&consumerName=QQ账号&mhtOrderAmt=600&mhtReserved={\"a\":1}";
    // The percent-encoding of `presign`, with the non-ASCII characters written as their UTF-8
    // bytes.
    const std::string escaped = "appId%3D1450000000000001%26consumerName%3DQQ%E8%B4%A6%E5%8F%B7%"
                                "26mhtOrderAmt%3D600%26mhtReserved%3D%7B%22a%"
                                "22%3A1%7D";
    const std::string path = "/api/v1/purchase/ipaynow_sign/" +
                             ServerProcess::developmentSettings()["IpaynowAppID"].get<std::string>();
    struct Case {
        std::vector<std::string> flags;
        std::string secret;
    };
    for (const auto& [flags, secret] :
         {Case{{}, "zembu-dev-sign-secret"}, Case{{"--sign-secret", "s3cret"}, "s3cret"}}) {
        ServerProcess server(flags);
        AppClient app(server);
        auto reply = app.http().Post(path, "sign_data=" + escaped, "application/x-www-form-urlencoded");
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        // The server decodes sign_data, appends "&" and the secret, and answers with the MD5 in
        // hex.
        EXPECT_EQ(Json::parse(reply->body), Json({{"data", testing::md5Hex(presign + "&" + secret)}}));
        auto received = server.receivedRequests();
        ASSERT_EQ(received.size(), 1u);
        // The log keeps the decoded text alongside the body as it was sent.
        EXPECT_EQ(received[0]["sign_text"], presign);
        EXPECT_EQ(received[0]["body"], "sign_data=" + escaped);
    }
}

TEST(AppServerTest, IpaynowSignRefusesAWrongAppIdAndABrokenBody) {
    ServerProcess server;
    AppClient app(server);
    const std::string path = "/api/v1/purchase/ipaynow_sign/" +
                             ServerProcess::developmentSettings()["IpaynowAppID"].get<std::string>();
    struct Case {
        std::string path;
        std::string body;
        int status;
    };
    const Case cases[] = {
        {"/api/v1/purchase/ipaynow_sign/1450000000000002", "sign_data=a", 404},
        {"/api/v1/purchase/ipaynow_sign/", "sign_data=a", 404},
        {path + "/", "sign_data=a", 404},
        {path, "", 400},
        {path, "other=a", 400},
        {path, "sign_data=a%2", 400},
        {path, "sign_data=a%zz", 400},
    };
    for (const auto& [target, body, status] : cases) {
        auto reply = app.http().Post(target, body, "application/x-www-form-urlencoded");
        ASSERT_TRUE(reply) << target << " " << body;
        EXPECT_EQ(reply->status, status) << target << " " << body;
    }
}

TEST(AppServerTest, FaultModesReplaceTheApiReplies) {
    struct Case {
        std::string mode;
        int status;
        std::string contentType;
        std::string body;
    };
    const Case cases[] = {
        {"html", 200, "text/html", "<!DOCTYPE html>"},
        {"json500", 500, "application/json", "{\"error\""},
        {"empty", 200, "", ""},
    };
    ServerProcess server;
    AppClient app(server);
    for (const auto& [mode, status, contentType, body] : cases) {
        // The fault is switched at run time on the same server, so each mode must fully replace
        // the previous one.
        server.setFault(mode);
        for (const char* target : {"/api/v1/online_params?device_id=D1", "/api/v1/cards/?device_id=D1"}) {
            auto reply = app.http().Get(target);
            ASSERT_TRUE(reply) << mode;
            EXPECT_EQ(reply->status, status) << mode;
            EXPECT_THAT(reply->get_header_value("Content-Type"), HasSubstr(contentType)) << mode;
            EXPECT_TRUE(reply->body.starts_with(body)) << mode << ": " << reply->body;
            if (body.empty()) {
                EXPECT_EQ(reply->body, "") << mode;
            }
        }
        // The order behind a fault is not taken; pages outside /api/ are not affected.
        ASSERT_TRUE(app.postCard(orderRecord("DEVICE-A", 100, "12345", 8000)));
        auto faq = app.http().Get("/faq");
        ASSERT_TRUE(faq);
        EXPECT_EQ(faq->status, 200) << mode;
    }
    server.setFault("none");
    EXPECT_EQ(app.records("DEVICE-A"), Json::array());
    // Each log entry carries the fault in force; the first entry was made under "html".
    EXPECT_EQ(server.receivedRequests()[0]["fault"], "html");
}

TEST(AppServerTest, DroppedConnectionGetsNoReplyAndTheRequestIsStillRecorded) {
    ServerProcess server({"--fault", "drop"});
    AppClient app(server);
    auto reply = app.http().Get("/api/v1/online_params?device_id=D1");
    // With "drop" the connection closes without a reply, so the httplib result is empty.
    EXPECT_FALSE(reply);
    EXPECT_FALSE(app.postCard(orderRecord("DEVICE-A", 100, "12345", 8000)));

    auto received = server.receivedRequests();
    // Both dropped requests are still in the log.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0]["fault"], "drop");
    server.setFault("none");
    EXPECT_EQ(app.records("DEVICE-A"), Json::array());
}

TEST(AppServerTest, DelayedRepliesComeLateButWhole) {
    // 300 ms is well under AppClient's 10 s read timeout, so the reply arrives late but whole.
    ServerProcess server({"--fault", "delay:300"});
    AppClient app(server);
    auto sent = std::chrono::steady_clock::now();
    auto reply = app.postCard(orderRecord("DEVICE-A", 100, "12345", 8000));
    auto waited = std::chrono::steady_clock::now() - sent;
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_EQ(app.records("DEVICE-A").size(), 1u);
}

// Seed rows come after the posted ones, in file order. A seed row without device_id appears for
// every device, so DEVICE-B gets both rows, with its own in second place.
TEST(AppServerTest, SeededRowsFollowThePostedOnes) {
    testing::TemporaryFolder folder;
    auto file = folder.path() / "seed.json";
    std::ofstream(file) << R"([
        {"account": "11111", "type": 300, "n_count": 2000, "status": 200, "create_time": "2016-01-05T08:30:00Z"},
        {"account": "22222", "type": 600, "status": 300, "create_time": "2016-01-05 08:30:00", "device_id": "DEVICE-B"}
    ])";
    ServerProcess server({"--seed-records", file.string()});
    AppClient app(server);
    ASSERT_TRUE(app.postCard(orderRecord("DEVICE-A", 100, "12345", 8000)));

    auto rows = app.records("DEVICE-A");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["account"], "12345");
    // Seed rows come back as given: create_time in its own format, and no n_count when the seed
    // has none.
    EXPECT_EQ(rows[1], Json::parse(R"({"account": "11111", "type": 300, "n_count": 2000, "status": 200,
                                       "create_time": "2016-01-05T08:30:00Z"})"));
    auto deviceB = app.records("DEVICE-B");
    ASSERT_EQ(deviceB.size(), 2u);
    EXPECT_EQ(deviceB[1], Json::parse(R"({"account": "22222", "type": 600, "status": 300,
                                          "create_time": "2016-01-05 08:30:00"})"));
}

TEST(AppServerTest, AvatarsAndTheFaqPage) {
    ServerProcess server;
    AppClient app(server);

    auto avatar = app.http().Get("/qzone/12345/12345/100");
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->status, 200);
    EXPECT_EQ(avatar->get_header_value("Content-Type"), "image/png");
    ASSERT_GE(avatar->body.size(), 24u);
    // The PNG signature. Width and height follow as big-endian 32-bit values at bytes 16 to 23.
    EXPECT_EQ(avatar->body.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(avatar->body.substr(16, 8), std::string("\0\0\0\x64\0\0\0\x64", 8)); // 100 x 100

    for (const char* path :
         {"/qzone/12a45/12a45/100", "/qzone/12345/54321/100", "/qzone///100", "/qzone/12345/12345/200"}) {
        auto reply = app.http().Get(path);
        ASSERT_TRUE(reply) << path;
        EXPECT_EQ(reply->status, 404) << path;
    }

    auto faq = app.http().Get("/faq");
    ASSERT_TRUE(faq);
    EXPECT_EQ(faq->status, 200);
    EXPECT_THAT(faq->get_header_value("Content-Type"), HasSubstr("text/html"));
    EXPECT_THAT(faq->body, HasSubstr("常见问题"));
    EXPECT_THAT(faq->body, HasSubstr("FAQ"));
}

TEST(AppServerTest, OrdersSurviveARestartWithTheSameDataFolder) {
    testing::TemporaryFolder data;
    {
        ServerProcess first({}, data.path());
        ASSERT_TRUE(AppClient(first).postCard(orderRecord("DEVICE-A", 100, "12345", 8000)));
        // Exit status 0 shows that SIGTERM shut the server down normally rather than killing it.
        EXPECT_EQ(first.stop(), 0); // SIGTERM ends it cleanly
    }
    ServerProcess second({}, data.path());
    AppClient app(second);
    ASSERT_TRUE(app.postCard(orderRecord("DEVICE-A", 500, "67890", 2000)));
    auto rows = app.records("DEVICE-A");
    ASSERT_EQ(rows.size(), 2u);
    // The order posted after the restart comes first, ahead of the one read back from disk.
    EXPECT_EQ(rows[0]["account"], "67890");
    EXPECT_EQ(rows[1]["account"], "12345");
}

} // namespace
} // namespace zembu
