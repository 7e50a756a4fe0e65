// Whole-app scenarios of the script's lines: a line the simulator cannot read stops the app with
// exit status 2 and a message naming it, before the line or any after it acts on the app.
#include "support/AppScenarioFixture.h"
#include "support/FilesUnder.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

constexpr const char* DeviceId = "6C2F8A1D-3B4E-4D5F-8E9A-0B1C2D3E4F5A";

class ScriptLineScenarioTest : public testing::AppScenarioFixture {
protected:
    ScriptLineScenarioTest() : AppScenarioFixture(DeviceId) {}
};

// Typed into the account field and saved, the byte would reach the preferences, which are JSON.
TEST_F(ScriptLineScenarioTest, TypingTextThatIsNotUtf8StopsTheAppNamingTheLineBeforeAnythingIsSaved) {
    startServer();
    auto before = testing::filesUnder(app->dataFolder() / "defaults");
    auto result = app->run("wait-text 首页 5\n"
                           "tap-text 手机名片赞\n"
                           "wait-text 支付方式 5\n"
                           "tap-text 请输入帐号\n"
                           "type 12" +
                           std::string(1, '\xFF') +
                           "345\n"
                           "tap-text 保存\n");
    EXPECT_EQ(result.exitStatus, 2) << result.errors;
    EXPECT_NE(result.errors.find("line 5: the line is not UTF-8 text at byte 8"), std::string::npos)
        << result.errors;
    EXPECT_EQ(testing::filesUnder(app->dataFolder() / "defaults"), before);
}

} // namespace
} // namespace zembu
