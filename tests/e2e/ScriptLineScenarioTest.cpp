// Whole-app scenarios of the script's lines: a line the simulator cannot read stops the app with
// exit status 2 and a message naming it, before the line or any after it acts on the app.
#include "support/AppScenarioFixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace zembu {
namespace {

constexpr const char* DeviceId = "6C2F8A1D-3B4E-4D5F-8E9A-0B1C2D3E4F5A";

// The preferences files of `dataFolder` (their paths inside it) and their bytes.
std::map<std::string, std::string> preferencesIn(const std::filesystem::path& dataFolder) {
    std::map<std::string, std::string> files;
    auto folder = dataFolder / "defaults";
    if (!std::filesystem::exists(folder))
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::ifstream input(entry.path(), std::ios::binary);
        std::stringstream bytes;
        bytes << input.rdbuf();
        files[std::filesystem::relative(entry.path(), dataFolder).string()] = bytes.str();
    }
    return files;
}

class ScriptLineScenarioTest : public testing::AppScenarioFixture {
protected:
    ScriptLineScenarioTest() : AppScenarioFixture(DeviceId) {}
};

// Typed into the account field and saved, the byte would reach the preferences, which are JSON.
TEST_F(ScriptLineScenarioTest, TypingTextThatIsNotUtf8StopsTheAppNamingTheLineBeforeAnythingIsSaved) {
    startServer();
    auto before = preferencesIn(app->dataFolder());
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
    EXPECT_EQ(preferencesIn(app->dataFolder()), before);
}

} // namespace
} // namespace zembu
