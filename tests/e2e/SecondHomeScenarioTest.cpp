// The second home screen, opened by `zembu --root second-home`, against the local app server:
// the dialog, the number pad, the sliding panel and its free order as the server receives it.
// The screenshots of the dialog and of the panel land in build/screens/ for a person to look at.
#include "platform/foundation/JsonFile.h"
#include "support/AppProcess.h"
#include "support/ServerProcess.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace zembu {
namespace {

constexpr const char* DeviceId = "5C0FFEE5-1D2E-4F30-8A4B-6C7D8E9FA0B1";

class SecondHomeScenarioTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(screens);
        app.environment = {{"ZEMBU_ServerBaseURL", server.baseUrl()}, {"ZEMBU_AvatarBaseURL", server.baseUrl()}};
        JsonFile::save(app.dataFolder() / "advertising-identifier.json", {{"advertisingIdentifier", DeviceId}});
    }

    // One launch of the screen on a 320 x 568 phone; the script must finish well.
    testing::AppRun run(const std::string& script) {
        auto result = app.run(script, {"--root", "second-home", "--screen", "320x568@2"});
        EXPECT_EQ(result.exitStatus, 0) << result.errors;
        return result;
    }

    // The orders posted to the server, decrypted by the server.
    std::vector<nlohmann::json> orders() const {
        std::vector<nlohmann::json> found;
        for (const auto& request : server.receivedRequests())
            if (request["path"] == "/api/v1/cards/" && request["method"] == "POST")
                found.push_back(request);
        return found;
    }

    // The free offer on, both payment methods, the payee note.
    testing::ServerProcess server{{"--status", "1", "--payments", "alipay,apple", "--show-bmob"}};
    testing::AppProcess app;
    std::filesystem::path screens = std::filesystem::path(ZEMBU_BINARY_DIR) / "screens";
};

TEST_F(SecondHomeScenarioTest, ThePanelsFreeOrderReachesTheServerOncePerInstallation) {
    auto dialogShot = screens / "second-home-dialog.png";
    auto panelShot = screens / "second-home-panel.png";
    std::filesystem::remove(dialogShot);
    std::filesystem::remove(panelShot);

    run(R"(wait-text QQ圈圈赞全部99+(首次免费)
expect-text 点击输入QQ
# No number yet: the dialog, and nothing else until it closes. It comes and goes in 0.2 s.
tap-text QQ名片赞
wait-text Cancel
wait 0.2
shot )" + dialogShot.string() + R"(
expect-no-text 返回
tap-text OK
wait 0.2
expect-no-text Cancel
# The avatar opens the number pad; the saved number's avatar loads.
tap 160 94
type 12345
tap-text 保存
wait-replies
expect-no-text 保存
# The panel slides over, and back, in half a second.
tap-text QQ圈圈赞全部99+(首次免费)
wait 0.5
expect-text 圈圈赞全部99+ (¥6)
expect-text 支付宝
expect-text 苹果
shot )" + panelShot.string() + R"(
tap-text 圈圈赞全部99+ (五星好评领取)
wait-replies
tap-text 圈圈赞全部99+ (五星好评领取)
wait-replies
tap-text 返回
wait 0.5
expect-text QQ空间人气
quit
)");
    EXPECT_TRUE(std::filesystem::exists(dialogShot));
    EXPECT_TRUE(std::filesystem::exists(panelShot));

    auto posted = orders();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_FALSE(posted[0].contains("refused")) << posted[0].dump();
    EXPECT_EQ(posted[0]["headers"]["App-DeviceId"], DeviceId);
    EXPECT_EQ(posted[0]["record"], (nlohmann::json{{"device_id", DeviceId},
                                                   {"card_type", 200},
                                                   {"account", "12345"},
                                                   {"n_balance", 6},
                                                   {"n_count", 0},
                                                   {"transaction_id", "rateQuan"}}));

    // The next launch shows the saved number, and the offer has been claimed. Its row shows once
    // the online parameters have come.
    run(R"(wait-text 12345
wait-text QQ圈圈赞全部99+(首次免费)
tap-text QQ圈圈赞全部99+(首次免费)
wait 0.5
tap-text 圈圈赞全部99+ (五星好评领取)
wait-replies
quit
)");
    EXPECT_EQ(orders().size(), 1u);
}

TEST_F(SecondHomeScenarioTest, AnUnknownRootScreenStopsTheAppNamingIt) {
    auto result = app.run("quit\n", {"--root", "records"});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.errors.find("--root: unknown screen \"records\""), std::string::npos) << result.errors;
}

} // namespace
} // namespace zembu
