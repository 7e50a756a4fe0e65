/*
 * Tests the text helpers behind a record cell: the detail line by record type, the status name by
 * code, the creation time in the device's zone, and the avatar address built from an account. The
 * time tests pin region and zone. The avatar tests install settings read from the development file
 * with a fixed avatar base and put the previous settings back afterwards.
 */
#include "app/RecordText.h"
#include "app/Settings.h"
#include "platform/foundation/NSURL.h"
#include "support/PinnedRegion.h"

#include <fstream>
#include <gtest/gtest.h>

namespace zembu {
namespace {

// Wraps raw JSON in the JsonValue the helpers take.
JsonValue record(const nlohmann::json& fields) {
    return JsonValue(fields);
}

TEST(RecordTextTest, DetailTextByType) {
    struct Case {
        nlohmann::json record;
        const char* expected;
    };
    // Type 200 ignores the count and shows the 99+ text even when n_count is missing. Numbers
    // given as strings are accepted. An unknown or missing type gives the unknown text. A missing
    // account leaves two spaces with nothing between them.
    const Case cases[] = {
        {{{"account", "12345"}, {"type", 100}, {"n_count", 8000}}, "账号 12345 购买了 8000名片赞"},
        {{{"account", "12345"}, {"type", 200}, {"n_count", 99}}, "账号 12345 购买了 圈圈赞全部99+"},
        {{{"account", "12345"}, {"type", 200}}, "账号 12345 购买了 圈圈赞全部99+"},
        {{{"account", "12345"}, {"type", 300}, {"n_count", 2000}}, "账号 12345 购买了 2000空间人气"},
        {{{"account", "12345"}, {"type", 400}, {"n_count", 5000}}, "账号 12345 购买了 5000说说赞"},
        {{{"account", "12345"}, {"type", 500}, {"n_count", 10000}}, "账号 12345 购买了 10000主页赞"},
        {{{"account", "12345"}, {"type", "100"}, {"n_count", "1000"}}, "账号 12345 购买了 1000名片赞"},
        {{{"account", "12345"}, {"type", 600}, {"n_count", 1}}, "未知"},
        {{{"account", "12345"}, {"n_count", 1}}, "未知"},
        {{{"type", 100}, {"n_count", 1000}}, "账号  购买了 1000名片赞"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(recordDetailText(record(c.record)), c.expected) << c.record.dump();
}

TEST(RecordTextTest, StatusTextByStatus) {
    // Only 0, 50, 100 and 200 have names; every other code, including a negative one, gives the
    // unknown text.
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "未支付"}, {50, "已支付"}, {100, "进行中"}, {200, "已完成"}, {300, "未知"}, {-1, "未知"},
    };
    for (const auto& [status, expected] : cases)
        EXPECT_EQ(recordStatusText(status), expected) << status;
}

TEST(RecordTextTest, TimeTextInTheDevicesZoneWithoutSeconds) {
    testing::PinnedRegion region("zh_CN", "GMT+08:00");
    // Seconds are dropped, not rounded: 08:30:59Z shows 16:30. A time without a zone is read as
    // UTC, an explicit +08:00 offset is shown unchanged, the UTC evening of a year's last day
    // falls on the next year's first day in GMT+8, and empty or unreadable input gives an empty
    // text.
    const std::pair<const char*, const char*> cases[] = {
        {"2016-01-05T08:30:00", "2016年01月05日 16:30"},
        {"2016-01-05 08:30:00Z", "2016年01月05日 16:30"},
        {"2016-01-05T08:30:59Z", "2016年01月05日 16:30"},
        {"2016-01-05T08:30Z", "2016年01月05日 16:30"},
        {"2016-01-05T08:30:00+08:00", "2016年01月05日 08:30"},
        {"2016-12-31T20:00:00Z", "2017年01月01日 04:00"},
        {"", ""},
        {"not a date", ""},
    };
    for (const auto& [createTime, expected] : cases)
        EXPECT_EQ(recordTimeText(createTime), expected) << createTime;
}

TEST(RecordTextTest, TimeTextFollowsTheDevicesLocaleAndZone) {
    testing::PinnedRegion region("en_US", "America/New_York");
    // New York is 5 hours behind UTC in January, giving 03:30, and the year-month-day pattern
    // stays the same under an English locale.
    EXPECT_EQ(recordTimeText("2016-01-05T08:30:00Z"), "2016年01月05日 03:30");
}

class AvatarAddressTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved so that TearDown can restore whatever settings the process had before.
        m_previous = Settings::current();
        std::ifstream file(std::filesystem::path(ZEMBU_SOURCE_DIR) / "config" / "development.json");
        auto settings = Settings::fromJson(nlohmann::json::parse(file));
        // A fixed avatar base makes the expected addresses independent of the development file.
        settings.avatarBaseURL = "http://127.0.0.1:9000";
        Settings::setCurrent(settings);
    }
    void TearDown() override { Settings::setCurrent(*m_previous); }

private:
    std::shared_ptr<const Settings> m_previous;
};

TEST_F(AvatarAddressTest, TheAccountStaysOnePathSegment) {
    struct Case {
        const char* account;
        const char* expected;
    };
    // Each account appears twice and is percent-encoded, so slashes, '?', '#', '@', a space and a
    // lone '..' all stay inside one segment. An empty account leaves the segments empty.
    const Case cases[] = {
        {"12345", "http://127.0.0.1:9000/qzone/12345/12345/100"},
        {"", "http://127.0.0.1:9000/qzone///100"},
        {"../../admin", "http://127.0.0.1:9000/qzone/..%2F..%2Fadmin/..%2F..%2Fadmin/100"},
        {"..", "http://127.0.0.1:9000/qzone/%2E%2E/%2E%2E/100"},
        {"1?x=2#y", "http://127.0.0.1:9000/qzone/1%3Fx%3D2%23y/1%3Fx%3D2%23y/100"},
        {"@evil.example", "http://127.0.0.1:9000/qzone/%40evil.example/%40evil.example/100"},
        {"12 345", "http://127.0.0.1:9000/qzone/12%20345/12%20345/100"},
    };
    for (const auto& c : cases) {
        std::string address = avatarAddress(c.account);
        EXPECT_EQ(address, c.expected) << c.account;
        // Parsing the address back checks that the encoding kept the host, left no query, and that
        // the decoded path gives back the account unchanged.
        auto url = NSURL::URLWithString(address);
        ASSERT_TRUE(url) << address;
        EXPECT_EQ(url->host(), "127.0.0.1") << c.account;
        EXPECT_FALSE(url->query()) << c.account;
        EXPECT_EQ(url->path(), "/qzone/" + std::string(c.account) + "/" + c.account + "/100");
    }
}

} // namespace
} // namespace zembu
