// Whole-app scenarios of where the screens put their content: the built app run headless against
// the local app server on loopback. Table screens run under the translucent bars with their rows
// between them, and a list keeps its footer in view whatever it held before.
#include "platform/foundation/JsonFile.h"
#include "platform/graphics/Geometry.h"
#include "support/AppProcess.h"
#include "support/Eventually.h"
#include "support/ServerProcess.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <sstream>

namespace zembu {
namespace {

constexpr const char* DeviceId = "3B0F6A52-7C1D-4E8A-9F26-5D4C3B2A1908";
constexpr const char* CardsPath = "/api/v1/cards/";
// Rows of 100 points: enough to scroll well past a screenful.
constexpr int RecordCount = 20;

std::string recordText(int index) { return "账号 " + std::to_string(10001 + index) + " 购买了 1000名片赞"; }

// Where the first view that shows exactly `text` sits in the window, from a `dump` of the screen.
std::optional<CGRect> frameShowing(const std::string& dump, const std::string& text) {
    static const std::regex line(R"(^\s*\S+ \(([-0-9.e]+), ([-0-9.e]+), ([-0-9.e]+), ([-0-9.e]+)\)(.*)$)");
    std::istringstream lines(dump);
    for (std::string entry; std::getline(lines, entry);) {
        std::smatch match;
        if (std::regex_match(entry, match, line) && match[5].str().find('"' + text + '"') != std::string::npos)
            return CGRect{std::stod(match[1]), std::stod(match[2]), std::stod(match[3]), std::stod(match[4])};
    }
    return std::nullopt;
}

class ScreenLayoutScenarioTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto records = nlohmann::json::array();
        for (int index = 0; index < RecordCount; ++index)
            records.push_back({{"account", std::to_string(10001 + index)},
                               {"type", 100},
                               {"n_count", 1000},
                               {"status", 200},
                               {"create_time", "2016-01-05T08:30:00Z"}});
        JsonFile::save(seeds.path() / "records.json", records);
        server = std::make_unique<testing::ServerProcess>(
            std::vector<std::string>{"--seed-records", (seeds.path() / "records.json").string()});
        app.environment = {{"ZEMBU_ServerBaseURL", server->baseUrl()}, {"ZEMBU_AvatarBaseURL", server->baseUrl()}};
        JsonFile::save(app.dataFolder() / "advertising-identifier.json", {{"advertisingIdentifier", DeviceId}});
    }

    std::size_t recordsRequests() const {
        std::size_t count = 0;
        for (const auto& request : server->receivedRequests())
            count += request["path"] == CardsPath;
        return count;
    }

    testing::TemporaryFolder seeds;
    std::unique_ptr<testing::ServerProcess> server;
    testing::AppProcess app;
};

TEST_F(ScreenLayoutScenarioTest, TableScreensKeepTheirContentWhereTheScreensPlaceIt) {
    auto result = app.run("wait-text QQ业务\ndump\n"
                          "tap-text 手机名片赞\nwait-text QQ号\ndump\ntap-text 首页\n"
                          "tap-text 设置\ndump\ntap-text 关于我们\ndump\ntap-text 设置\n"
                          "tap-text 记录\nwait-text \"" + recordText(0) + "\"\ndump\nquit\n");
    ASSERT_EQ(result.exitStatus, 0) << result.errors;
    const std::string& dumps = result.output;

    // The home tab's segments 64 points down, right under the navigation bar.
    auto segments = frameShowing(dumps, "QQ业务");
    ASSERT_TRUE(segments) << dumps;
    EXPECT_EQ(segments->minY(), 64);
    EXPECT_EQ(segments->height(), 55);

    // Each table's content starts right under the navigation bar: its header, then the first row.
    struct Case {
        const char* screen;
        std::string text;
        CGFloat rowTop;
        CGFloat rowHeight;
    };
    const Case cases[] = {
        {"purchase form: a 20-point header, then the account row", "QQ号", 64 + 20, 74},
        {"settings: the first entry", "常见问题", 64, 60},
        {"records: a 10-point header, then the first record", recordText(0), 64 + 10, 100},
        // The about screen's header: the icon 20 below its top, the name line 10 below the icon.
        {"about: the name line", "Zembu v1.0", 64 + 20 + 76 + 10, 20},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.screen);
        auto frame = frameShowing(dumps, row.text);
        ASSERT_TRUE(frame) << dumps;
        EXPECT_GE(frame->minY(), row.rowTop);
        EXPECT_LE(frame->maxY(), row.rowTop + row.rowHeight);
    }
}

TEST_F(ScreenLayoutScenarioTest, ARecordsListEmptiedByAFailedReplyAfterScrollingStillShowsItsFooter) {
    // The server breaks once it has answered the first records request, while the settings tab shows.
    auto breakServer = [&] {
        EXPECT_TRUE(testing::eventually([&] { return recordsRequests() > 0; }));
        server->setFault("json500");
    };
    auto result = app.runInTwoParts(
        "wait-text QQ业务\ntap-text 记录\nwait-text \"" + recordText(0) + "\"\n" +
            "swipe 187 560 0 -450\nswipe 187 560 0 -450\nswipe 187 560 0 -450\nswipe 187 560 0 -450\n"
            "expect-text \"" + recordText(RecordCount - 1) + "\"\nexpect-text 没有更多了\ntap-text 设置\n",
        breakServer,
        "tap-text 记录\nwait-replies\nexpect-no-text \"" + recordText(RecordCount - 1) + "\"\nexpect-text 没有更多了\n"
        // A drag on the empty list springs back to it.
        "swipe 187 300 0 200\nexpect-text 没有更多了\ndump\nquit\n");
    ASSERT_EQ(result.exitStatus, 0) << result.errors;

    EXPECT_EQ(recordsRequests(), 2u);
    // The footer right under the 10-point header, below the navigation bar.
    EXPECT_EQ(frameShowing(result.output, "没有更多了"), (CGRect{0, 64 + 10, 375, 69})) << result.output;
}

} // namespace
} // namespace zembu
