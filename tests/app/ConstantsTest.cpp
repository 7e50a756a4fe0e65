/*
 * Checks the app's constants: four fixed values, and deployment values that are read from whatever
 * Settings are current. The second test therefore installs edited development settings and
 * restores the previous ones at the end.
 */
#include "app/Constants.h"
#include "app/Settings.h"

#include <fstream>
#include <gtest/gtest.h>

namespace zembu {
namespace {

TEST(ConstantsTest, BundleAndFixedValues) {
    EXPECT_EQ(AppVersion(), "1.0");
    EXPECT_EQ(AppName(), "Zembu");
    EXPECT_EQ(AppID(), "Zembu");
    EXPECT_EQ(AccountKey(), "AccountKey");
}

TEST(ConstantsTest, DeploymentValuesFollowTheCurrentSettings) {
    auto previous = Settings::current();
    std::ifstream file(std::filesystem::path(ZEMBU_SOURCE_DIR) / "config" / "development.json");
    auto settings = Settings::fromJson(nlohmann::json::parse(file));
    settings.serverBaseURL = "http://127.0.0.1:4321";
    settings.ipaynowAppID = "1234567890123456";
    Settings::setCurrent(settings);

    EXPECT_EQ(ServerBaseURL(), "http://127.0.0.1:4321");
    // The scheme is the 7-character prefix followed by the 16-character app ID, so 7 + 16 = 23
    // characters.
    EXPECT_EQ(IpaynowScheme(), "iPaynow1234567890123456");
    EXPECT_EQ(IpaynowScheme().size(), 23u);
    EXPECT_EQ(AESKey(), settings.aesKey);
    EXPECT_EQ(BeeCloudAppSecret(), settings.beeCloudAppSecret);
    Settings::setCurrent(*previous);
}

} // namespace
} // namespace zembu
