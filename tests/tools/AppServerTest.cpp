#include "platform/crypto/Aes128Cbc.h"
#include "support/ServerProcess.h"
#include "support/TemporaryFolder.h"

#include <chrono>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <regex>

namespace zembu {
namespace {

using ::testing::HasSubstr;
using testing::ServerProcess;
using Json = nlohmann::json;

Json orderRecord(const std::string& deviceId, int cardType, const std::string& account, int count) {
    return {{"device_id", deviceId}, {"card_type", cardType}, {"account", account},
            {"n_balance", 6},        {"n_count", count},      {"transaction_id", "T-" + account}};
}

std::string encrypt(const std::string& plainText) {
    auto settings = ServerProcess::developmentSettings();
    auto cipher = Aes128Cbc::encrypt(plainText, settings["AESKey"].get<std::string>(),
                                     settings["AESIV"].get<std::string>());
    return std::string(cipher->begin(), cipher->end());
}

std::string md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::string hex;
    for (unsigned int index = 0; index < length; ++index) {
        static constexpr char Digits[] = "0123456789abcdef";
        hex += Digits[digest[index] >> 4];
        hex += Digits[digest[index] & 0x0f];
    }
    return hex;
}

// The app's side of the conversation, as far as these tests need it.
class AppClient {
public:
    explicit AppClient(const ServerProcess& server) : m_http("127.0.0.1", server.port()) {
        m_http.set_read_timeout(std::chrono::seconds(10));
    }

    httplib::Result postOrder(const std::string& path, const std::string& body) {
        httplib::Headers headers = {{"App-ID", "1000"}, {"App-Version", "1.0"}, {"App-DeviceId", "D-LAUNCH"}};
        return m_http.Post(path, headers, body, "application/json");
    }
    httplib::Result postCard(const Json& record) {
        return postOrder("/api/v1/cards/", encrypt(record.dump()));
    }

    Json records(const std::string& deviceId) {
        auto reply = m_http.Get("/api/v1/cards/?device_id=" + deviceId);
        EXPECT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        return Json::parse(reply->body)["data"];
    }

    httplib::Client& http() { return m_http; }

private:
    httplib::Client m_http;
};

TEST(AppServerTest, OnlineParamsFromFlags) {
    struct Case {
        std::vector<std::string> flags;
        Json expected;
    };
    const Case cases[] = {
        {{}, {{"status", 0}, {"payments", {"apple", "alipay"}}, {"show_bmob", false}}},
        {{"--status", "1", "--payments", "bmob,alipay,other", "--show-bmob"},
         {{"status", 1}, {"payments", {"bmob", "alipay", "other"}}, {"show_bmob", true}}},
        {{"--payments", ""}, {{"status", 0}, {"payments", Json::array()}, {"show_bmob", false}}},
    };
    for (const auto& [flags, expected] : cases) {
        ServerProcess server(flags);
        auto reply = AppClient(server).http().Get("/api/v1/online_params?device_id=D1");
        ASSERT_TRUE(reply);
        EXPECT_EQ(Json::parse(reply->body), expected) << ::testing::PrintToString(flags);
    }
}

TEST(AppServerTest, OnlineParamsFromAFileWithFlagsOnTopAndReplacedByAdmin) {
    testing::TemporaryFolder folder;
    auto file = folder.path() / "params.json";
    std::ofstream(file) << R"({"status": 2, "payments": "apple", "extra": [1]})";
    ServerProcess server({"--online-params", file.string(), "--status", "1"});
    AppClient app(server);

    auto reply = app.http().Get("/api/v1/online_params?device_id=D1");
    ASSERT_TRUE(reply);
    EXPECT_EQ(Json::parse(reply->body), Json::parse(R"({"status": 1, "payments": "apple", "extra": [1]})"));

    server.setOnlineParams({{"payments", {"ipaynow"}}});
    reply = app.http().Get("/api/v1/online_params?device_id=D1");
    ASSERT_TRUE(reply);
    EXPECT_EQ(Json::parse(reply->body), Json::parse(R"({"payments": ["ipaynow"]})"));
}

TEST(AppServerTest, OrdersComeBackInTheRecordsOfTheirDeviceOnlyNewestFirst) {
    ServerProcess server;
    AppClient app(server);
    auto started = std::chrono::system_clock::now();

    auto reply = app.postCard(orderRecord("DEVICE-A", 100, "12345", 8000));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_TRUE(Json::parse(reply->body).is_object());
    ASSERT_TRUE(app.postOrder("/api/v1/purchase/bmob_sign",
                              encrypt(orderRecord("DEVICE-A", 400, "67890", 2000).dump())));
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
    EXPECT_EQ(app.records("DEVICE-C"), Json::array());
}

TEST(AppServerTest, ReceivedRequestsShowWhatTheAppSent) {
    ServerProcess server;
    AppClient app(server);
    auto record = orderRecord("DEVICE-A", 100, "12345", 8000);
    std::string body = encrypt(record.dump());
    ASSERT_TRUE(app.postCard(record));
    ASSERT_TRUE(app.http().Get("/api/v1/cards?device_id=DEVICE-A")); // no trailing slash: not the route

    auto received = server.receivedRequests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0]["method"], "POST");
    EXPECT_EQ(received[0]["path"], "/api/v1/cards/");
    EXPECT_EQ(received[0]["query"], "");
    EXPECT_EQ(received[0]["headers"],
              Json::parse(R"({"App-ID": "1000", "App-Version": "1.0", "App-DeviceId": "D-LAUNCH"})"));
    EXPECT_EQ(received[0]["content_type"], "application/json");
    EXPECT_EQ(received[0]["record"], record);
    EXPECT_EQ(received[0]["body_hex"].get<std::string>().size(), body.size() * 2);
    EXPECT_EQ(received[1]["path"], "/api/v1/cards");
    EXPECT_EQ(received[1]["query"], "device_id=DEVICE-A");
    EXPECT_EQ(received[1]["headers"], Json::object());

    server.clearReceivedRequests();
    EXPECT_EQ(server.receivedRequests(), Json::array());
}

TEST(AppServerTest, BadOrderBodiesAreRefusedAndNotStored) {
    auto good = orderRecord("DEVICE-A", 100, "12345", 8000);
    std::string tampered = encrypt(good.dump());
    tampered[3] ^= 0x20;
    auto without = [&](const char* key) {
        auto record = good;
        record.erase(key);
        return encrypt(record.dump());
    };
    auto with = [&](const char* key, Json value) {
        auto record = good;
        record[key] = value;
        return encrypt(record.dump());
    };
    struct Case {
        const char* name;
        std::string body;
    };
    const Case cases[] = {
        {"empty", ""},
        {"short", encrypt(good.dump()).substr(0, 15)},
        {"not whole blocks", encrypt(good.dump()).substr(0, 40)},
        {"garbage", "this is not a cipher text at all"},
        {"tampered", tampered},
        {"plain JSON", good.dump()},
        {"not JSON", encrypt("device_id=DEVICE-A")},
        {"not an object", encrypt("[1, 2, 3]")},
        {"no account", without("account")},
        {"no transaction id", without("transaction_id")},
        {"card type as text", with("card_type", "100")},
        {"count as a fraction", with("n_count", 8000.5)},
        {"count as a whole float", with("n_count", 8000.0)},
        {"device id as a number", with("device_id", 42)},
        {"balance null", with("n_balance", nullptr)},
    };
    ServerProcess server;
    AppClient app(server);
    for (const auto& [name, body] : cases) {
        for (const char* path : {"/api/v1/cards/", "/api/v1/purchase/bmob_sign"}) {
            auto reply = app.postOrder(path, body);
            ASSERT_TRUE(reply) << name;
            EXPECT_EQ(reply->status, 400) << name << " at " << path;
        }
    }
    EXPECT_EQ(app.records("DEVICE-A"), Json::array());
    EXPECT_THAT(server.errorOutput(), HasSubstr("order refused at /api/v1/cards/"));
}

TEST(AppServerTest, IpaynowSignatureIsTheMd5OfTheUnescapedTextAndTheSecret) {
    const std::string presign =
        "appId=1450000000000001&consumerName=QQ账号&mhtOrderAmt=600&mhtReserved={\"a\":1}";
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
        EXPECT_EQ(Json::parse(reply->body), Json({{"data", md5Hex(presign + "&" + secret)}}));
        auto received = server.receivedRequests();
        ASSERT_EQ(received.size(), 1u);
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
    EXPECT_EQ(server.receivedRequests()[0]["fault"], "html");
}

TEST(AppServerTest, DroppedConnectionGetsNoReplyAndTheRequestIsStillRecorded) {
    ServerProcess server({"--fault", "drop"});
    AppClient app(server);
    auto reply = app.http().Get("/api/v1/online_params?device_id=D1");
    EXPECT_FALSE(reply);
    EXPECT_FALSE(app.postCard(orderRecord("DEVICE-A", 100, "12345", 8000)));

    auto received = server.receivedRequests();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0]["fault"], "drop");
    server.setFault("none");
    EXPECT_EQ(app.records("DEVICE-A"), Json::array());
}

TEST(AppServerTest, DelayedRepliesComeLateButWhole) {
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
        EXPECT_EQ(first.stop(), 0); // SIGTERM ends it cleanly
    }
    ServerProcess second({}, data.path());
    AppClient app(second);
    ASSERT_TRUE(app.postCard(orderRecord("DEVICE-A", 500, "67890", 2000)));
    auto rows = app.records("DEVICE-A");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["account"], "67890");
    EXPECT_EQ(rows[1]["account"], "12345");
}

} // namespace
} // namespace zembu
