// Whole-app scenarios of the data folder's one owner: each app process reads the folder's files once
// and rewrites them whole, so only one process at a time may use a folder. Another started on it
// meanwhile stops before it reads or writes anything there; the owner's end, even by a kill, frees
// the folder at once.
#include "support/AppScenarioFixture.h"
#include "support/FilesUnder.h"
#include "support/ReadOnlyFolder.h"

#include <csignal>
#include <gtest/gtest.h>
#include <map>

namespace zembu {
namespace {

constexpr const char* DeviceId = "5B8E2D41-7C3A-4F6E-9D10-3E4F5A6B7C8D";
constexpr const char* OnlineParamsPath = "/api/v1/online_params";
// A launch that has shown the home tab and heard the server, and then leaves `started.png` in its
// work folder to tell the test that it runs.
constexpr const char* Start = "wait-text QQ业务\nwait-replies\nshot started.png\n";

class DataFolderOwnerScenarioTest : public testing::AppScenarioFixture {
protected:
    DataFolderOwnerScenarioTest() : AppScenarioFixture(DeviceId) {}

    void SetUp() override {
        AppScenarioFixture::SetUp();
        startServer({"--payments", "alipay,apple"});
    }

    // Whether the app's run of `Start` has come as far as its shot.
    bool started() const { return std::filesystem::exists(app->workFolder() / "started.png"); }
};

TEST_F(DataFolderOwnerScenarioTest, ASecondAppOnTheFolderStopsNamingItWhileTheFirstRunsOnUntouched) {
    testing::AppProcess second(app->dataFolder());
    second.environment = app->environment;
    testing::AppRun refused;
    std::map<std::string, std::string> before;
    std::map<std::string, std::string> after;
    auto trySecondApp = [&] {
        ASSERT_TRUE(testing::eventually([&] { return started(); })) << "the first app did not start";
        before = testing::filesUnder(app->dataFolder());
        refused = second.run("wait-text QQ业务\nwait-replies\nquit\n");
        after = testing::filesUnder(app->dataFolder());
    };
    // The first then pays with Alipay, which keeps the bill's notification in the folder.
    auto first = app->runInTwoParts(
        Start, trySecondApp,
        "payapp outcome paid\n" + formWith4000() +
            "tap-text 支付\nwait-text 支付结果\nexpect-text 支付成功\nwait-replies\nquit\n");

    EXPECT_EQ(refused.exitStatus, 2) << refused.errors;
    EXPECT_TRUE(refused.errors.starts_with("zembu: ")) << refused.errors;
    EXPECT_NE(refused.errors.find(app->dataFolder().string()), std::string::npos) << refused.errors;
    EXPECT_EQ(after, before) << "the second app changed the first one's files";
    EXPECT_EQ(received(OnlineParamsPath).size(), 1u) << "the second app started: " << received().dump();
    EXPECT_EQ(first.exitStatus, 0) << first.errors;
}

TEST_F(DataFolderOwnerScenarioTest, TheFolderIsFreeAtOnceAfterItsOwnerIsKilled) {
    app->stopSignal = SIGKILL;
    auto killed = app->runUntil(std::string(Start) + "wait 50\n", [&] { return started(); });
    ASSERT_EQ(killed.exitStatus, 128 + SIGKILL) << killed.errors;

    run("wait-text QQ业务\nwait-replies\nquit\n");
    EXPECT_EQ(received(OnlineParamsPath).size(), 2u) << received().dump();
}

TEST_F(DataFolderOwnerScenarioTest, AFolderThatCannotBeMadeStopsTheAppNamingIt) {
    testing::TemporaryFolder parent;
    testing::ReadOnlyFolder readOnly(parent.path());
    if (!readOnly.holds())
        GTEST_SKIP() << "this machine cannot make a folder read-only";
    testing::AppProcess unplaced(parent.path() / "data");
    unplaced.environment = app->environment;

    auto result = unplaced.run("quit\n");
    EXPECT_EQ(result.exitStatus, 2) << result.errors;
    EXPECT_TRUE(result.errors.starts_with("zembu: ")) << result.errors;
    EXPECT_NE(result.errors.find((parent.path() / "data").string()), std::string::npos) << result.errors;
    EXPECT_TRUE(received().empty()) << received().dump();
}

} // namespace
} // namespace zembu
