// Whole-app scenarios: the built app (build/zembu) run headless over scripts against the local
// app server (zembu-server) on a free loopback port.
#include "app/RecordText.h"
#include "platform/crypto/Aes128Cbc.h"
#include "platform/foundation/JsonFile.h"
#include "support/AppProcess.h"
#include "support/PinnedRegion.h"
#include "support/ServerProcess.h"
#include "support/TemporaryFolder.h"

#include <chrono>
#include <gtest/gtest.h>
#include <httplib.h>

namespace zembu {
namespace {

constexpr const char* DeviceId = "9A1DBEC1-C4C1-4422-865B-2073738CDE05";

// A finished order of this device from before, as the server's records hold it.
nlohmann::json earlierRecord() {
    return {{"device_id", DeviceId}, {"account", "10086"}, {"type", 200},
            {"n_count", 99},         {"status", 200},      {"create_time", "2016-01-05T08:30:00"}};
}

double now() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// One installation of the app (its data directory, with a known device id) and the server it talks to.
class AppScenarioTest : public ::testing::Test {
protected:
    void startServer(const std::vector<std::string>& flags = {}) {
        server = std::make_unique<testing::ServerProcess>(flags);
        app.environment = {{"ZEMBU_ServerBaseURL", server->baseUrl()},
                           {"ZEMBU_AvatarBaseURL", server->baseUrl()},
                           {"TZ", "Asia/Shanghai"}};
        JsonFile::save(app.dataFolder() / "advertising-identifier.json", {{"advertisingIdentifier", DeviceId}});
    }

    // Runs the script; a run that does not finish well fails the test with the app's errors.
    testing::AppRun run(const std::string& script) {
        auto result = app.run(script);
        EXPECT_EQ(result.exitStatus, 0) << result.errors;
        return result;
    }

    // Server flags that serve `rows` as records besides the posted orders.
    std::vector<std::string> seedRecords(const nlohmann::json& rows) {
        auto file = m_seeds.path() / "records.json";
        JsonFile::save(file, rows);
        return {"--seed-records", file.string()};
    }

    // The server's records of requests to `path`.
    std::vector<nlohmann::json> requestsTo(const std::string& path) const {
        std::vector<nlohmann::json> found;
        for (const auto& request : server->receivedRequests())
            if (request["path"] == path)
                found.push_back(request);
        return found;
    }

    // An order posted to the server for this device, as the app's order posts are made.
    void postOrder(int cardType, const std::string& account, int count) const {
        auto settings = testing::ServerProcess::developmentSettings();
        nlohmann::json record = {{"device_id", DeviceId}, {"card_type", cardType},
                                 {"account", account},    {"n_balance", 18},
                                 {"n_count", count},      {"transaction_id", "1000001-" + account}};
        auto cipher = Aes128Cbc::encrypt(record.dump(), settings["AESKey"].get<std::string>(),
                                         settings["AESIV"].get<std::string>());
        ASSERT_TRUE(cipher);
        httplib::Client client("127.0.0.1", server->port());
        auto reply = client.Post("/api/v1/cards/", std::string(cipher->begin(), cipher->end()), "application/json");
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, 200) << reply->body;
    }

    std::unique_ptr<testing::ServerProcess> server;
    testing::AppProcess app;

private:
    testing::TemporaryFolder m_seeds;
};

TEST_F(AppScenarioTest, LaunchAsksForTheOnlineParametersAsThisDevice) {
    startServer();
    run("wait-text QQ业务\nquit\n");
    auto requests = requestsTo("/api/v1/online_params");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "GET");
    EXPECT_EQ(requests[0]["query"], std::string("device_id=") + DeviceId);
    EXPECT_EQ(requests[0]["headers"], (nlohmann::json{{"App-ID", "Zembu"}, {"App-Version", "1.0"}, {"App-DeviceId", DeviceId}}));
}

TEST_F(AppScenarioTest, EachLaunchLeavesOneReminderThreeDaysAheadAndClearsTheBadge) {
    startServer();
    run("quit\n");
    // A delivered reminder has set the badge meanwhile.
    auto stored = JsonFile::load(app.dataFolder() / "application.json");
    stored["applicationIconBadgeNumber"] = 1;
    JsonFile::save(app.dataFolder() / "application.json", stored);

    double before = now();
    run("quit\n");
    double after = now();
    stored = JsonFile::load(app.dataFolder() / "application.json");
    EXPECT_EQ(stored["applicationIconBadgeNumber"], 0);
    ASSERT_EQ(stored["scheduledLocalNotifications"].size(), 1u) << stored.dump();
    const auto& reminder = stored["scheduledLocalNotifications"][0];
    EXPECT_GE(reminder["fireDate"].get<double>(), before + 259200);
    EXPECT_LE(reminder["fireDate"].get<double>(), after + 259200);
    EXPECT_EQ(reminder["alertBody"], "快来获取更多的名片赞吧~");
    EXPECT_EQ(reminder["applicationIconBadgeNumber"], 1);
    EXPECT_EQ(reminder["userInfo"], (nlohmann::json{{"key", "local"}}));
}

TEST_F(AppScenarioTest, SegmentsAndSwipesTurnTheHomeTabsPages) {
    startServer();
    auto result = run(R"(wait-text QQ业务
expect-text 手机名片赞
tap-text 其他业务
expect-no-text 手机名片赞
tap-text QQ业务
expect-text 空间主页赞
swipe 300 400 -250 0
expect-no-text 手机名片赞
swipe 300 400 -250 0
expect-no-text 手机名片赞
swipe 300 400 250 0
swipe 300 400 250 0
expect-text 手机名片赞
tap-text QQ说说赞
wait-text 首页
expect-text QQ说说赞
expect-no-text 记录
tap-text 首页
expect-text 记录
quit
)");
    for (const char* line : {"翻到第1页", "翻到第2页", "翻到第0页"})
        EXPECT_NE(result.errors.find(line), std::string::npos) << line;
}

TEST_F(AppScenarioTest, TheFreeOfferTitleFollowsTheOnlineStatusAndTheRatedFlag) {
    struct Case {
        const char* name;
        std::vector<std::string> serverFlags;
        bool rated;
        const char* title;
        const char* absent;
    };
    const Case cases[] = {
        {"offer on", {"--status", "1"}, false, "圈圈赞99+(免费)", "圈圈赞99+"},
        {"offer off", {"--status", "0"}, false, "圈圈赞99+", "圈圈赞99+(免费)"},
        {"rated", {"--status", "1"}, true, "圈圈赞99+", "圈圈赞99+(免费)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startServer(c.serverFlags);
        JsonFile::save(app.dataFolder() / "defaults" / "suite.zembu.json", {{"Rated", c.rated}});
        // Once the online parameters have come, the analytics client's own check ends and reloads
        // the tiles once more.
        run(std::string("wait-text QQ业务\nwait-replies\nanalytics-config\nexpect-text ") + c.title +
            "\nexpect-no-text " + c.absent + "\nquit\n");
    }
}

TEST_F(AppScenarioTest, RecordsShowTheOrdersOfThisDeviceWithTheirTextsAndTimes) {
    startServer(seedRecords(nlohmann::json::array({earlierRecord(),
                                                   {{"device_id", "ANOTHER-DEVICE"},
                                                    {"account", "55555"},
                                                    {"type", 100},
                                                    {"n_count", 1000},
                                                    {"status", 0},
                                                    {"create_time", "2016-01-05T08:30:00Z"}}})));
    postOrder(100, "12345", 8000);
    postOrder(400, "67890", 5000);

    // The avatars load after the rows show: their requests are answered before the end.
    auto result =
        run("tap-text 记录\nwait-text 没有更多了\nwait-text 账号 12345 购买了 8000名片赞\ntexts\nwait-replies\nquit\n");

    // The posted orders, newest first, then the seeded one; the times in the device's zone (UTC+8).
    httplib::Client client("127.0.0.1", server->port());
    auto rows = nlohmann::json::parse(client.Get(std::string("/api/v1/cards/?device_id=") + DeviceId)->body)["data"];
    ASSERT_EQ(rows.size(), 3u);
    testing::PinnedRegion region("en_US_POSIX", "Asia/Shanghai");
    std::vector<std::string> expected = {
        "账号 67890 购买了 5000说说赞", "已支付", recordTimeText(rows[0]["create_time"]),
        "账号 12345 购买了 8000名片赞", "已支付", recordTimeText(rows[1]["create_time"]),
        "账号 10086 购买了 圈圈赞全部99+", "已完成", "2016年01月05日 16:30",
    };
    std::string texts = result.output;
    std::size_t position = 0;
    for (const auto& text : expected) {
        auto found = texts.find(text + "\n", position);
        ASSERT_NE(found, std::string::npos) << text << " in order, in:\n" << texts;
        position = found + text.size();
    }
    EXPECT_EQ(texts.find("55555"), std::string::npos);
    EXPECT_EQ(requestsTo("/qzone/12345/12345/100").size(), 1u);
}

TEST_F(AppScenarioTest, AFailingServerLeavesTheRecordsEmptyAndTheAppRunning) {
    // This device has a record on the server, which a working server would show.
    auto flags = seedRecords(nlohmann::json::array({earlierRecord()}));
    for (const char* fault : {"html", "json500", "drop"}) {
        SCOPED_TRACE(fault);
        auto withFault = flags;
        withFault.insert(withFault.end(), {"--fault", fault});
        startServer(withFault);
        auto result = run("wait-text QQ业务\ntap-text 记录\nwait-text 没有更多了\nwait-replies\ntexts\n"
                          "tap-text 首页\nexpect-text 手机名片赞\nquit\n");
        EXPECT_EQ(result.output.find("10086"), std::string::npos) << result.output;
        auto asked = requestsTo("/api/v1/cards/");
        ASSERT_FALSE(asked.empty()) << "the records were asked for";
        EXPECT_EQ(asked.back()["fault"], fault) << asked.back().dump();
    }
}

TEST_F(AppScenarioTest, SettingsRowsPushTheFaqTheAboutScreenAndTheFeedbackScreen) {
    startServer();
    run(R"(tap-text 设置
expect-text 常见问题
expect-text 关于我们
expect-text 反馈建议
tap-text 常见问题
wait-text 下单后多久到账？
expect-no-text 记录
tap-text 设置
tap-text 关于我们
expect-text Zembu v1.0
expect-no-text 记录
tap-text 设置
tap-text 反馈建议
expect-text 发送
tap-text 设置
expect-text 记录
quit
)");
    EXPECT_EQ(requestsTo("/faq").size(), 1u);
}

} // namespace
} // namespace zembu
