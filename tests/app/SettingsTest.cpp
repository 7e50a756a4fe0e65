#include "app/Settings.h"
#include "support/AppProcess.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <set>

namespace zembu {
namespace {

using testing::ScopedEnvironment;

const std::filesystem::path DevelopmentFile =
    std::filesystem::path(ZEMBU_SOURCE_DIR) / "config" / "development.json";

nlohmann::json developmentValues() {
    std::ifstream file(DevelopmentFile);
    return nlohmann::json::parse(file);
}

std::string errorOf(const nlohmann::json& values) {
    try {
        Settings::fromJson(values);
    } catch (const SettingsError& error) {
        return error.what();
    }
    return "";
}

TEST(SettingsTest, TheDevelopmentSettingsAreValid) {
    auto settings = Settings::fromJson(developmentValues());
    EXPECT_EQ(settings.serverBaseURL, "http://127.0.0.1:8080");
    EXPECT_EQ(settings.ipaynowAppID.size(), 16u);
    EXPECT_EQ(settings.storePageURL, "http://127.0.0.1:8080/store");
}

TEST(SettingsTest, AMalformedSettingIsNamedWithItsFormAndASecretIsNeverShown) {
    struct Case {
        const char* name;
        nlohmann::json value;
        const char* form; // a part of the expected form's description
    };
    const Case cases[] = {
        {"ServerBaseURL", "http://127.0.0.1:8080/", "no path or trailing slash"},
        {"ServerBaseURL", "http://127.0.0.1:8080/api", "no path"},
        {"ServerBaseURL", "127.0.0.1:8080", "http or https address"},
        {"ServerBaseURL", "ftp://127.0.0.1", "http or https address"},
        {"ServerBaseURL", "http://user@127.0.0.1", "http or https address"},
        {"ServerBaseURL", "http://127.0.0.1:0", "optional port"},
        {"ServerBaseURL", "http://127.0.0.1:65536", "optional port"},
        {"ServerBaseURL", "http://", "http or https address"},
        {"ServerBaseURL", "http://127.0.0.1:", "optional port"},
        {"ServerBaseURL", "http://127.0.0.1:123456", "optional port"},
        {"ServerBaseURL", "http://-host", "http or https address"},
        {"ServerBaseURL", "http://[::1", "http or https address"},
        {"ServerBaseURL", "http://[]:80", "http or https address"},
        {"ServerBaseURL", "http://[::1]8080", "http or https address"},
        {"ServerBaseURL", "http://host?query", "no path"},
        {"AESKey", "zembu-dev-key-0", "16 printable ASCII characters"},
        {"AESKey", "zembu-dev-key-012", "16 printable ASCII characters"},
        {"AESKey", "zembu-dev-key-\xc3\xa9", "16 printable ASCII characters"},
        {"AESKey", "zembu-dev-key\t01", "16 printable ASCII characters"},
        {"AESIV", "314159265358979a", "16 decimal digits"},
        {"IpaynowAppID", "145000000000001", "16 decimal digits"},
        {"AnalyticsAppKey", "5A1B2C3D4E5F60718293A4B5", "24 lower-case hexadecimal"},
        {"BmobAppKey", "0123456789abcdef0123456789abcde", "32 lower-case hexadecimal"},
        {"BeeCloudAppID", "C5D1CBA1-5E3F-4BA0-941D-9B0A371FE719", "UUID in lower-case"},
        {"BeeCloudAppID", "c5d1cba1-5e3f4-ba0-941d-9b0a371fe719", "UUID in lower-case"},
        {"BeeCloudAppSecret", "39a7a5189ac84a9e87bc7885f33cf18c0000", "UUID in lower-case"},
        {"FaceppApiKey", "g3f9c2e1b4d5067f8e9a0b1c2d3e4f50", "32 lower-case hexadecimal"},
        {"FaceppApiSecret", "Dev5ecretK3y-ForFaceServ1ceTe5tA", "32 ASCII letters and digits"},
        {"FaceppBaseURL", "http://faces.invalid", "an https address"},
        {"AvatarBaseURL", "http://127.0.0.1:8080/", "no path or trailing slash"},
        {"StorePageURL", "store", "http or https address"},
        {"StorePageURL", "http://127.0.0.1:8080/a page", "http or https address"},
        {"ServerBaseURL", 8080, "http or https address"},
        {"AESKey", nullptr, "16 printable ASCII characters"},
        {"BeeCloudWebhookURL", "127.0.0.1:8080/hook", "http or https address of a host, a path allowed"},
        {"BeeCloudWebhookURL", "ftp://127.0.0.1/hook", "http or https address of a host, a path allowed"},
        {"BeeCloudWebhookURL", "http://", "http or https address of a host, a path allowed"},
        {"BeeCloudWebhookURL", "http:hooks.example.com", "http or https address of a host, a path allowed"},
        {"BeeCloudWebhookURL", "http://user@127.0.0.1/hook", "http or https address of a host, a path allowed"},
        {"BeeCloudWebhookURL", "http://127.0.0.1:65536/hook", "http or https address of a host, a path allowed"},
        {"BeeCloudWebhookURL", "http://a b/hook", "http or https address of a host, a path allowed"},
        {"BeeCloudWebhookURL", "", "http or https address of a host, a path allowed"},
        {"BeeCloudWebhookURL", 8080, "http or https address"},
        {"IpaynowSignSecret", {{"secret", "s3cr3t-value"}}, "a text"},
    };
    const std::set<std::string> secrets = {"AESKey", "AESIV", "BeeCloudAppSecret", "FaceppApiSecret",
                                           "IpaynowSignSecret"};
    for (const auto& c : cases) {
        auto values = developmentValues();
        values[c.name] = c.value;
        auto message = errorOf(values);
        SCOPED_TRACE(std::string(c.name) + " = " + c.value.dump());
        EXPECT_NE(message.find(std::string(c.name) + " "), std::string::npos) << message;
        EXPECT_NE(message.find(c.form), std::string::npos) << message;
        // Only the one bad setting is reported.
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        if (secrets.contains(c.name) && c.value.is_string())
            EXPECT_EQ(message.find(c.value.get<std::string>()), std::string::npos) << message;
        if (secrets.contains(c.name))
            EXPECT_EQ(message.find("s3cr3t-value"), std::string::npos) << message;
    }
}

TEST(SettingsTest, TheTwoOptionalSettingsMayBeAbsentAndTheEnvironmentOverridesThem) {
    testing::TemporaryFolder folder;
    auto file = folder.path() / "settings.json";
    auto load = [&](const nlohmann::json& values) {
        std::ofstream(file) << values.dump();
        return Settings::load(file);
    };
    auto values = developmentValues();
    values.erase("BeeCloudWebhookURL");
    values.erase("IpaynowSignSecret");
    auto absent = load(values);
    EXPECT_EQ(absent.beeCloudWebhookURL, "");
    EXPECT_EQ(absent.ipaynowSignSecret, "");
    values["IpaynowSignSecret"] = "";
    EXPECT_EQ(load(values).ipaynowSignSecret, "");

    values["BeeCloudWebhookURL"] = "https://hooks.example.com:8443/beecloud?merchant=1";
    values["IpaynowSignSecret"] = "from-the-file";
    auto fromFile = load(values);
    EXPECT_EQ(fromFile.beeCloudWebhookURL, "https://hooks.example.com:8443/beecloud?merchant=1");
    EXPECT_EQ(fromFile.ipaynowSignSecret, "from-the-file");

    ScopedEnvironment webhook("ZEMBU_BeeCloudWebhookURL", "http://127.0.0.1:9000/hook");
    ScopedEnvironment secret("ZEMBU_IpaynowSignSecret", "from-the-environment");
    auto overridden = load(values);
    EXPECT_EQ(overridden.beeCloudWebhookURL, "http://127.0.0.1:9000/hook");
    EXPECT_EQ(overridden.ipaynowSignSecret, "from-the-environment");
    ScopedEnvironment empty("ZEMBU_IpaynowSignSecret", "");
    EXPECT_EQ(load(values).ipaynowSignSecret, "from-the-file") << "an empty variable overrides nothing";

    ScopedEnvironment badWebhook("ZEMBU_BeeCloudWebhookURL", "hooks");
    try {
        load(values);
        FAIL() << "a malformed webhook address was accepted";
    } catch (const SettingsError& error) {
        EXPECT_NE(std::string(error.what()).find("BeeCloudWebhookURL (from ZEMBU_BeeCloudWebhookURL)"),
                  std::string::npos)
            << error.what();
    }
}

TEST(SettingsTest, AMissingSettingIsNamedAndEveryProblemIsReported) {
    auto values = developmentValues();
    values.erase("BmobAppKey");
    values["AESIV"] = "not digits at all";
    auto message = errorOf(values);
    EXPECT_NE(message.find("BmobAppKey is missing; expected 32 lower-case hexadecimal characters"),
              std::string::npos)
        << message;
    EXPECT_NE(message.find("AESIV is malformed; expected 16 decimal digits"), std::string::npos) << message;
}

TEST(SettingsTest, AddressesMayCarryAPortAndTheStorePageAPath) {
    auto values = developmentValues();
    values["ServerBaseURL"] = "https://api.example.com";
    values["AvatarBaseURL"] = "http://[::1]:9000";
    values["FaceppBaseURL"] = "https://faces.example.com:8443";
    values["StorePageURL"] = "https://store.example.com/app/id123?mt=8";
    EXPECT_EQ(errorOf(values), "");
}

TEST(SettingsTest, TheEnvironmentOverridesTheFileAndIsNamedWhenWrong) {
    ScopedEnvironment server("ZEMBU_ServerBaseURL", "http://127.0.0.1:9999");
    EXPECT_EQ(Settings::load(DevelopmentFile).serverBaseURL, "http://127.0.0.1:9999");

    ScopedEnvironment key("ZEMBU_AESKey", "secret-but-short");
    ScopedEnvironment badKey("ZEMBU_FaceppApiSecret", "tooShortSecretValue");
    try {
        Settings::load(DevelopmentFile);
        FAIL() << "a malformed secret was accepted";
    } catch (const SettingsError& error) {
        std::string message = error.what();
        EXPECT_NE(message.find("FaceppApiSecret (from ZEMBU_FaceppApiSecret) is malformed"),
                  std::string::npos)
            << message;
        EXPECT_EQ(message.find("tooShortSecretValue"), std::string::npos) << message;
        EXPECT_NE(message.find(DevelopmentFile.string()), std::string::npos) << message;
    }
}

TEST(SettingsTest, AnUnreadableFileIsNamed) {
    testing::TemporaryFolder folder;
    auto notJson = folder.path() / "settings.json";
    std::ofstream(notJson) << "{\"AESKey\": ";
    for (const auto& file : {notJson, folder.path() / "missing.json"}) {
        try {
            Settings::load(file);
            ADD_FAILURE() << file;
        } catch (const SettingsError& error) {
            EXPECT_NE(std::string(error.what()).find(file.string()), std::string::npos) << error.what();
        }
    }
}

TEST(SettingsTest, AnUnusableSettingsFileEndsTheAppWithStatus2AndAMessageNamingTheSettingOrTheFile) {
    const std::string megabyte(1 << 20, 'a');
    auto with = [](const char* name, const std::string& value) {
        auto values = developmentValues();
        values[name] = value;
        return values.dump();
    };
    struct Case {
        const char* what;
        std::optional<std::string> text; // the file's text; none: the folder itself is given
        std::string named;               // FILE stands for the file's path
    };
    const Case cases[] = {
        {"a 1 MB base address", with("ServerBaseURL", "http://" + megabyte + "/"),
         "ServerBaseURL \"http://aaa"},
        {"a 1 MB https address", with("FaceppBaseURL", "https://" + megabyte + "/"),
         "FaceppBaseURL \"https://aaa"},
        {"a 1 MB page address", with("StorePageURL", "http://host/" + megabyte + " "),
         "StorePageURL \"http://host/"},
        {"a 1 MB UUID", with("BeeCloudAppID", megabyte), "BeeCloudAppID \"aaa"},
        {"a 1 MB secret", with("AESKey", megabyte), "AESKey is malformed"},
        {"a folder", std::nullopt, "cannot read the settings file FILE: it is a folder"},
        {"not JSON", "{\"AESKey\": ", "the settings file FILE is not a JSON object"},
        {"deeply nested", std::string(100000, '[') + std::string(100000, ']'),
         "the settings file FILE is not a JSON object"},
        {"bytes that are not text", std::string("\xff\xfe\0\x01", 4),
         "the settings file FILE is not a JSON object"},
    };
    testing::AppProcess app;
    testing::TemporaryFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = folder.path();
        if (c.text) {
            file /= "settings.json";
            std::ofstream(file, std::ios::binary) << *c.text;
        }
        auto named = c.named;
        if (auto at = named.find("FILE"); at != std::string::npos)
            named.replace(at, 4, file.string());

        auto run = app.run("quit\n", {"--settings", file.string()});
        EXPECT_EQ(run.exitStatus, 2) << run.errors.substr(0, 1000);
        EXPECT_NE(run.errors.find(named), std::string::npos) << run.errors.substr(0, 1000);
        EXPECT_LT(run.errors.size(), 1000u) << "the value is not repeated in full";
        EXPECT_EQ(run.errors.find(
                      "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"),
                  std::string::npos);
    }
}

TEST(SettingsTest, TheFileComesFromTheFlagThenTheEnvironmentThenTheSourceTree) {
    EXPECT_EQ(Settings::settingsFile("/from/flag.json"), "/from/flag.json");
    {
        ScopedEnvironment variable("ZEMBU_SETTINGS", "/from/environment.json");
        EXPECT_EQ(Settings::settingsFile("/from/flag.json"), "/from/flag.json");
        EXPECT_EQ(Settings::settingsFile(), "/from/environment.json");
    }
    ScopedEnvironment empty("ZEMBU_SETTINGS", "");
    EXPECT_EQ(Settings::settingsFile(), DevelopmentFile);
}

} // namespace
} // namespace zembu
