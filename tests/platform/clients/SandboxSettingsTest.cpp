/*
 * Tests SandboxSettings::load, which reads a JSON settings file and lets a non-empty
 * ZEMBU_-prefixed environment variable override each value. A missing webhook falls back to the
 * default passed in, and a missing or empty sign secret becomes none. A bad value throws
 * SandboxSettingsError, whose message names the setting and where it came from.
 */
#include "platform/clients/SandboxSettings.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zembu {
namespace {

constexpr const char* DefaultWebhook = "http://127.0.0.1:8080/api/v1/purchase/beecloud_webhook";

class SandboxSettingsTest : public ::testing::Test {
protected:
    // Rewrites the file on each call, so each load sees only the given values.
    SandboxSettings load(const nlohmann::json& values) {
        std::ofstream(file) << values.dump();
        return SandboxSettings::load(file, DefaultWebhook);
    }
    // An empty result means the load succeeded.
    std::string errorOf(const nlohmann::json& values) {
        try {
            load(values);
        } catch (const SandboxSettingsError& error) {
            return error.what();
        }
        return "";
    }

    testing::TemporaryFolder folder;
    std::filesystem::path file = folder.path() / "settings.json";
};

TEST_F(SandboxSettingsTest, BothSettingsAreOptionalAndTheEnvironmentOverridesTheFile) {
    auto absent = load({{"ServerBaseURL", "http://127.0.0.1:8080"}});
    EXPECT_EQ(absent.beeCloudWebhookURL, DefaultWebhook);
    EXPECT_EQ(absent.ipaynowSignSecret, std::nullopt);
    // An empty secret in the file counts as absent.
    EXPECT_EQ(load({{"IpaynowSignSecret", ""}}).ipaynowSignSecret, std::nullopt);

    nlohmann::json inFile = {{"BeeCloudWebhookURL", "https://hooks.example.com:8443/beecloud?merchant=1"},
                             {"IpaynowSignSecret", "from-the-file"}};
    auto fromFile = load(inFile);
    EXPECT_EQ(fromFile.beeCloudWebhookURL, "https://hooks.example.com:8443/beecloud?merchant=1");
    EXPECT_EQ(fromFile.ipaynowSignSecret, "from-the-file");

    testing::ScopedEnvironment webhook("ZEMBU_BeeCloudWebhookURL", "http://127.0.0.1:9000/hook");
    testing::ScopedEnvironment secret("ZEMBU_IpaynowSignSecret", "from-the-environment");
    auto overridden = load(inFile);
    EXPECT_EQ(overridden.beeCloudWebhookURL, "http://127.0.0.1:9000/hook");
    EXPECT_EQ(overridden.ipaynowSignSecret, "from-the-environment");
    testing::ScopedEnvironment empty("ZEMBU_IpaynowSignSecret", "");
    // The empty variable set here leaves the file's secret in place.
    EXPECT_EQ(load(inFile).ipaynowSignSecret, "from-the-file") << "an empty variable overrides nothing";
}

TEST_F(SandboxSettingsTest, AWebhookAddressOfAnotherFormIsNamedWithItsForm) {
    // Each address fails for one reason: no scheme, another scheme, no host, no "//", user info, a
    // port above 65535, or a space in the host.
    for (const char* address : {"127.0.0.1:8080/hook", "ftp://127.0.0.1/hook", "http://", "http:hooks.example.com",
                                "http://user@127.0.0.1/hook", "http://127.0.0.1:65536/hook", "http://a b/hook"}) {
        SCOPED_TRACE(address);
        auto error = errorOf({{"BeeCloudWebhookURL", address}});
        EXPECT_NE(error.find("BeeCloudWebhookURL (from " + file.string() + ")"), std::string::npos) << error;
        EXPECT_NE(error.find("http or https address of a host, a path allowed"), std::string::npos) << error;
    }
    testing::ScopedEnvironment webhook("ZEMBU_BeeCloudWebhookURL", "hooks");
    // A value from the environment is named by the variable instead of the file.
    EXPECT_NE(errorOf(nlohmann::json::object()).find("BeeCloudWebhookURL (from ZEMBU_BeeCloudWebhookURL)"), std::string::npos);
}

TEST_F(SandboxSettingsTest, ASettingThatIsNoTextIsRefusedWithoutShowingIt) {
    // An object value is refused, and the message names the setting without echoing the value.
    auto error = errorOf({{"IpaynowSignSecret", {{"secret", "s3cr3t-value"}}}});
    EXPECT_NE(error.find("IpaynowSignSecret"), std::string::npos) << error;
    EXPECT_EQ(error.find("s3cr3t-value"), std::string::npos) << error;
    EXPECT_NE(errorOf({{"BeeCloudWebhookURL", 8080}}).find("BeeCloudWebhookURL"), std::string::npos);
}

} // namespace
} // namespace zembu
