/*
 * Tests the settings reader that the app and the local app server share. They cover each setting's
 * allowed form; how missing, malformed, overlong and secret values are reported; and the order in
 * which a flag value, a ZEMBU_ environment variable and the file supply a value. Most tests edit
 * the development settings in memory and read the reader's message through errorOf. Later tests
 * write files to a temporary folder and run the built app and server, which must stop with status
 * 2 and a short message naming the setting or the file.
 */
#include "app/Settings.h"
#include "support/AppProcess.h"
#include "support/ScopedEnvironment.h"
#include "support/ServerProcess.h"
#include "support/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sys/stat.h>

namespace zembu {
namespace {

using testing::ScopedEnvironment;

// The development settings in the source tree; every test starts from them, and they must
// themselves be accepted.
const std::filesystem::path DevelopmentFile =
    std::filesystem::path(ZEMBU_SOURCE_DIR) / "config" / "development.json";

// Read afresh on each call, so every case edits its own copy.
nlohmann::json developmentValues() {
    std::ifstream file(DevelopmentFile);
    return nlohmann::json::parse(file);
}

// Returns the reader's message, or an empty string when the values are accepted, so success
// compares equal to "". Only SettingsError is caught; any other exception fails the test.
std::string errorOf(const nlohmann::json& values,
                    const std::vector<Settings::Field>& needed = Settings::appNeeds()) {
    try {
        Settings::fromJson(values, needed);
    } catch (const SettingsError& error) {
        return error.what();
    }
    return "";
}

// A well-formed host name of `labels` labels of 63 letters joined by dots: 64 * labels - 1
// characters, so long only where the name has many labels.
std::string hostOfLabels(std::size_t labels) {
    std::string host;
    for (std::size_t label = 0; label < labels; ++label)
        host += (label ? "." : "") + std::string(63, 'a');
    return host;
}

// The development settings as a file's text, with `name` set to `value` (left out when null).
std::string developmentTextWith(const char* name, const nlohmann::json& value) {
    auto values = developmentValues();
    // Because null means left out, this helper cannot write a JSON null; a case that needs one
    // sets the value on the JSON directly.
    if (value.is_null())
        values.erase(name);
    else
        values[name] = value;
    return values.dump();
}

// The settings file of a case run by the built programs: `text` written to a file in `folder`,
// or, without a text, the folder itself.
std::filesystem::path settingsFileOf(const std::filesystem::path& folder,
                                     const std::optional<std::string>& text) {
    // Passing the folder itself as the settings file tests that the reader refuses a directory.
    if (!text)
        return folder;
    auto file = folder / "settings.json";
    // Binary mode writes the bytes unchanged, which the non-UTF-8 case needs. The temporary stream
    // is closed, and so flushed, at the end of the statement.
    std::ofstream(file, std::ios::binary) << *text;
    return file;
}

// An expected message with FILE standing for the settings file's path.
std::string naming(std::string message, const std::filesystem::path& file) {
    // Only the first FILE is replaced, which is enough because each expected message contains it
    // at most once.
    if (auto at = message.find("FILE"); at != std::string::npos)
        message.replace(at, 4, file.string());
    return message;
}

TEST(SettingsTest, TheDevelopmentSettingsAreValid) {
    auto settings = Settings::fromJson(developmentValues());
    EXPECT_EQ(settings.serverBaseURL, "http://127.0.0.1:8080");
    // The app ID in the development file has 16 characters.
    EXPECT_EQ(settings.ipaynowAppID.size(), 16u);
    EXPECT_EQ(settings.storePageURL, "http://127.0.0.1:8080/store");
}

// Each case sets one setting to a bad value in otherwise valid settings. The message must name
// that setting and part of its expected form, hold exactly one problem line, and never contain a
// secret setting's value.
TEST(SettingsTest, AMalformedSettingIsNamedWithItsFormAndASecretIsNeverShown) {
    struct Case {
        const char* name;
        nlohmann::json value;
        const char* form; // a part of the expected form's description
    };
    // Base addresses refuse a path, a trailing slash, a user part, a port outside 1 to 65535 and a
    // malformed host. StorePageURL and BeeCloudWebhookURL allow a path. A value that is not a
    // text, or is null, is still reported with the expected form.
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
        {"ServerBaseURL", "http://api..example.com", "http or https address"},
        {"ServerBaseURL", "http://api-.example.com", "http or https address"},
        {"ServerBaseURL", "http://example.com.", "http or https address"},
        {"AESKey", "zembu-dev-key-0", "16 printable ASCII characters"},
        {"AESKey", "zembu-dev-key-012", "16 printable ASCII characters"},
        {"AESKey", "zembu-dev-key-\xc3\xa9", "16 printable ASCII characters"},
        {"AESKey", "zembu-dev-key\t01", "16 printable ASCII characters"},
        {"AESIV", "314159265358979a", "16 decimal digits"},
        {"IpaynowAppID", "145000000000001", "16 decimal digits"},
        {"AnalyticsAppKey", "5AA7FD9E7AA20F67CC75C023", "24 lower-case hexadecimal"},
        {"BmobAppKey", "0123456789abcdef0123456789abcde", "32 lower-case hexadecimal"},
        {"BeeCloudAppID", "C5D1CBA1-5E3F-4BA0-941D-9B0A371FE719", "UUID in lower-case"},
        {"BeeCloudAppID", "c5d1cba1-5e3f4-ba0-941d-9b0a371fe719", "UUID in lower-case"},
        {"BeeCloudAppSecret", "39f755a8dac80a954516368133248ea44d9b", "UUID in lower-case"},
        {"FaceppApiKey", "g39aeda1d9e8a6a1eaf6cf8626ebc440", "32 lower-case hexadecimal"},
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
        {"BeeCloudWebhookURL", "http://user@127.0.0.1/hook",
         "http or https address of a host, a path allowed"},
        {"BeeCloudWebhookURL", "http://127.0.0.1:65536/hook",
         "http or https address of a host, a path allowed"},
        {"BeeCloudWebhookURL", "http://a b/hook", "http or https address of a host, a path allowed"},
        {"BeeCloudWebhookURL", "", "http or https address of a host, a path allowed"},
        {"BeeCloudWebhookURL", 8080, "http or https address"},
        {"IpaynowSignSecret", {{"secret", "s3cr3t-value"}}, "a text"},
        {"IpaynowSignSecret", "", "a text of 1 to 256 bytes"},
        {"IpaynowSignSecret", "s3cr3t-value" + std::string(245, '0'), "a text of 1 to 256 bytes"},
        {"BeeCloudMasterSecret", "7E0F4C2A-91D3-4B58-A6E2-3C5D8F1B9A04", "UUID in lower-case"},
        {"BeeCloudMasterSecret", "s3cr3t-value", "UUID in lower-case"},
    };
    const std::set<std::string> secrets = {"AESKey",
                                           "AESIV",
                                           "BeeCloudAppSecret",
                                           "FaceppApiSecret",
                                           "IpaynowSignSecret",
                                           "BeeCloudMasterSecret"};
    for (const auto& c : cases) {
        auto values = developmentValues();
        values[c.name] = c.value;
        auto message = errorOf(values);
        SCOPED_TRACE(std::string(c.name) + " = " + c.value.dump());
        // The name is followed by a space, so a longer setting name that merely starts with it
        // does not count.
        EXPECT_NE(message.find(std::string(c.name) + " "), std::string::npos) << message;
        EXPECT_NE(message.find(c.form), std::string::npos) << message;
        // Only the one bad setting is reported.
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        // find with an empty string always succeeds, so empty secrets are left out of this search.
        if (secrets.contains(c.name) && c.value.is_string() && !c.value.get<std::string>().empty())
            EXPECT_EQ(message.find(c.value.get<std::string>()), std::string::npos) << message;
        // In the object case and the overlong case the marker text sits inside the value rather
        // than being the whole value, so this separate search covers them.
        if (secrets.contains(c.name))
            EXPECT_EQ(message.find("s3cr3t-value"), std::string::npos) << message;
    }
}

// A long value is shown cut short; the cut must not split a character, or the message is no longer
// valid UTF-8.
TEST(SettingsTest, AValueShownCutShortEndsAtAWholeCharacter) {
    const std::string character = "\u652f"; // three bytes in UTF-8
    std::string run;
    // 100 characters of 3 bytes each, 300 bytes, long enough that the message must cut the value.
    for (int count = 0; count < 100; ++count)
        run += character;
    // No, one and two ASCII letters before the run move the cut across each byte of a character.
    for (const std::string lead : {"", "a", "aa"}) {
        SCOPED_TRACE("a run of 100 characters after \"" + lead + "\"");
        auto values = developmentValues();
        // AnalyticsAppKey is not in the secret set, so its value is shown, cut short.
        values["AnalyticsAppKey"] = lead + run;
        auto message = errorOf(values);
        // The checked dump throws on bytes that are not UTF-8.
        EXPECT_NO_THROW(nlohmann::json(message).dump()) << "the message is not valid UTF-8";

        const std::string before = "AnalyticsAppKey \"";
        auto start = message.find(before);
        ASSERT_NE(start, std::string::npos) << message;
        start += before.size();
        auto end = message.find("...", start);
        ASSERT_NE(end, std::string::npos) << "the value is not shown cut short: " << message;
        auto shown = message.substr(start, end - start);
        ASSERT_TRUE(shown.starts_with(lead)) << shown;
        auto characters = shown.substr(lead.size());
        // With the lead removed, a cut at a character boundary leaves a multiple of 3 bytes; a
        // split character would leave 1 or 2 extra bytes.
        EXPECT_EQ(characters.size() % character.size(), 0u) << "the cut splits a character";
        EXPECT_EQ(characters, run.substr(0, characters.size()));
        // At least 20 characters, 60 bytes, must remain, so a cut that shows almost nothing does
        // not pass.
        EXPECT_GE(characters.size(), 20 * character.size()) << "more than a character was cut";
    }
}

// The three settings erased below may be absent and then read as empty, but an empty
// IpaynowSignSecret in the file is refused. Non-empty ZEMBU_ variables override the file, and a
// bad variable is named together with its source.
TEST(SettingsTest, TheTwoOptionalSettingsMayBeAbsentAndTheEnvironmentOverridesThem) {
    testing::TemporaryFolder folder;
    auto file = folder.path() / "settings.json";
    auto load = [&](const nlohmann::json& values) {
        // The file is rewritten on each call, so each load sees the values as they are at that
        // point.
        std::ofstream(file) << values.dump();
        return Settings::load(file);
    };
    auto values = developmentValues();
    values.erase("BeeCloudWebhookURL");
    values.erase("BeeCloudMasterSecret");
    values.erase("IpaynowSignSecret");
    auto absent = load(values);
    EXPECT_EQ(absent.beeCloudWebhookURL, "");
    EXPECT_EQ(absent.beeCloudMasterSecret, "");
    EXPECT_EQ(absent.ipaynowSignSecret, "");
    values["IpaynowSignSecret"] = "";
    EXPECT_THROW(load(values), SettingsError)
        << "an empty secret signs nothing; absent is the way to leave it out";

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
    // Declared later, it replaces the non-empty variable for the rest of the test.
    ScopedEnvironment empty("ZEMBU_IpaynowSignSecret", "");
    EXPECT_EQ(load(values).ipaynowSignSecret, "from-the-file") << "an empty variable overrides nothing";

    // A malformed override makes load throw, and the message names both the setting and the
    // variable it came from.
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

// Two problems at once: every fault is reported, each with its expected form, not only the first
// one found.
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

// Accepted forms: https without a port, a bracketed IPv6 literal with a port, a port on an https
// address, and a page address with a path and a query.
TEST(SettingsTest, AddressesMayCarryAPortAndTheStorePageAPath) {
    auto values = developmentValues();
    values["ServerBaseURL"] = "https://api.example.com";
    values["AvatarBaseURL"] = "http://[::1]:9000";
    values["FaceppBaseURL"] = "https://faces.example.com:8443";
    values["StorePageURL"] = "https://store.example.com/app/id123?mt=8";
    EXPECT_EQ(errorOf(values), "");
}

TEST(SettingsTest, AnAddressBeyondTheLimitsOfAddressesIsRefusedNamingTheLimitWithoutRepeatingIt) {
    // Three 63-letter labels make 191 characters; adding a dot and 61 more letters gives 191 + 1 +
    // 61 = 253, the longest host name accepted.
    const std::string host253 = hostOfLabels(3) + "." + std::string(61, 'b');
    const std::string label63(63, 'c');
    struct Address {
        const char* name;
        std::string scheme;
        bool takesPath;
    };
    // The limits apply to all five address settings; each has its own scheme and may or may not
    // take a path.
    const Address addresses[] = {
        {"ServerBaseURL", "http://", false},      {"AvatarBaseURL", "http://", false},
        {"FaceppBaseURL", "https://", false},     {"StorePageURL", "http://", true},
        {"BeeCloudWebhookURL", "https://", true},
    };
    for (const auto& [name, scheme, takesPath] : addresses) {
        // A path makes an address long without a long host; without one only the host can.
        auto ofLength = [&](std::size_t length) {
            return scheme + "host/" + std::string(length - scheme.size() - 5, 'p');
        };
        struct Case {
            std::string value;
            std::string fault; // empty: accepted
        };
        // A 253-character host is accepted and 254 refused; a 63-letter label is accepted and 64
        // refused. The 1 MB host is reported for its total length, although its host name is also
        // too long.
        std::vector<Case> cases = {
            {scheme + host253, ""},
            {scheme + host253 + "b", "has a host name longer than 253 characters"},
            {scheme + label63 + ".example.com", ""},
            {scheme + label63 + "c.example.com", "has a host label longer than 63 characters"},
            {scheme + hostOfLabels(16 * 1024), "is longer than 2048 characters"},
        };
        // Only an address with a path can reach 2048 characters with a valid host, so the exact
        // boundary is tested only for those.
        if (takesPath) {
            cases.push_back({ofLength(2048), ""});
            cases.push_back({ofLength(2049), "is longer than 2048 characters"});
        }
        for (const auto& [value, fault] : cases) {
            SCOPED_TRACE(std::string(name) + " of " + std::to_string(value.size()) + " characters");
            auto values = developmentValues();
            values[name] = value;
            auto message = errorOf(values);
            if (fault.empty()) {
                EXPECT_EQ(message, "");
                continue;
            }
            // The message shows the start of the value after the name and an opening quote, and
            // stays under 500 characters even for the 1 MB value.
            EXPECT_NE(message.find(std::string(name) + " \"" + scheme), std::string::npos) << message;
            EXPECT_NE(message.find(fault), std::string::npos) << message;
            EXPECT_LT(message.size(), 500u) << message;
        }
    }
}

// With a custom needs list only AESKey is required; any other setting may be absent, but one that
// is present is still checked.
TEST(SettingsTest, ASettingAProgramDoesNotNeedMayBeAbsentYetIsCheckedWhenPresent) {
    // A Field is a pointer to a Settings member and identifies the setting.
    const std::vector<Settings::Field> needed = {&Settings::aesKey};
    nlohmann::json values = {{"AESKey", "zembu-dev-key-01"}};
    EXPECT_EQ(Settings::fromJson(values, needed).aesKey, "zembu-dev-key-01");

    // 64 letters make one host label a character too long.
    values["ServerBaseURL"] = "http://" + std::string(64, 'a');
    auto message = errorOf(values, needed);
    EXPECT_NE(message.find("ServerBaseURL \"http://aaa"), std::string::npos) << message;
    EXPECT_NE(message.find("has a host label longer than 63"), std::string::npos) << message;

    values.erase("ServerBaseURL");
    values.erase("AESKey");
    message = errorOf(values, needed);
    EXPECT_NE(message.find("AESKey is missing"), std::string::npos) << message;
}

// A FlagValue takes precedence over both the environment variable and the file. An empty flag
// value is not treated as absent: it is checked, refused, and named with the flag.
TEST(SettingsTest, AFlagValueTakesThePlaceOfTheEnvironmentAndTheFileEvenEmpty) {
    const Settings::FlagValue signSecret{&Settings::ipaynowSignSecret, "--sign-secret", "from-the-flag"};
    ScopedEnvironment variable("ZEMBU_IpaynowSignSecret", "from-the-environment");
    EXPECT_EQ(Settings::load(DevelopmentFile, Settings::appNeeds(), {signSecret}).ipaynowSignSecret,
              "from-the-flag");

    const Settings::FlagValue empty{&Settings::ipaynowSignSecret, "--sign-secret", ""};
    try {
        Settings::load(DevelopmentFile, Settings::appNeeds(), {empty});
        FAIL() << "an empty flag was taken";
    } catch (const SettingsError& error) {
        EXPECT_NE(std::string(error.what()).find("IpaynowSignSecret (from --sign-secret) is malformed"),
                  std::string::npos)
            << error.what();
    }
}

// The file's value is checked even where a flag stands in for it, so that one file gets one verdict
// from the app, which has no such flag, and the server.
TEST(SettingsTest, AFlagValueDoesNotHideAMalformedValueOfTheFile) {
    testing::TemporaryFolder folder;
    // The file holds a 300-byte sign secret, over the 256-byte limit.
    auto file =
        settingsFileOf(folder.path(), developmentTextWith("IpaynowSignSecret", std::string(300, 's')));
    struct Case {
        std::string flagValue;
        bool flagNamed; // the flag's own value is refused too
    };
    // A good flag value and an empty one: both runs must report the file's value, and only the
    // empty one also names the flag.
    for (const auto& [flagValue, flagNamed] : {Case{"s3cret", false}, Case{"", true}}) {
        SCOPED_TRACE("--sign-secret \"" + flagValue + "\"");
        const Settings::FlagValue signSecret{&Settings::ipaynowSignSecret, "--sign-secret", flagValue};
        try {
            Settings::load(file, Settings::appNeeds(), {signSecret});
            ADD_FAILURE() << "the file's malformed IpaynowSignSecret was taken";
        } catch (const SettingsError& error) {
            std::string message = error.what();
            // The leading line break and two spaces match the start of a problem line, which tells
            // the file's own line apart from the flag's line.
            EXPECT_NE(message.find("\n  IpaynowSignSecret is malformed; expected a text of 1 to 256 bytes"),
                      std::string::npos)
                << message;
            bool named =
                message.find("IpaynowSignSecret (from --sign-secret) is malformed") != std::string::npos;
            EXPECT_EQ(named, flagNamed) << message;
            // A run of 20 s's would appear if any stretch of the 300-byte value were shown.
            EXPECT_EQ(message.find(std::string(20, 's')), std::string::npos) << "a secret is never shown";
        }
    }
}

// The server address variable replaces the file's value. In the second part the AES key variable
// has 16 printable characters and is valid, so only the Facepp secret variable fails; its message
// names the variable and the file but not the value.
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

// A truncated JSON file and a missing file both throw with their path in the message.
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

// Runs the built app on each bad file, with "quit" as its input. It must exit with status 2, name
// the setting or the file along with any fault text, and keep its error output under 1000
// characters.
TEST(SettingsTest, AnUnusableSettingsFileEndsTheAppWithStatus2AndAMessageNamingTheSettingOrTheFile) {
    const std::string megabyte(1 << 20, 'a');
    // A shorter name for the same function.
    auto with = developmentTextWith;
    // A setting's value nested 100,000 deep: read and refused without recursing over it.
    auto deeplyNested = with("StorePageURL", "");
    // In the compact dump, "StorePageURL" with its quotes and the colon take 15 characters, so
    // offset 15 is the empty value's first quote; its two quotes are replaced by 100000 '[' and
    // then 100000 ']'.
    deeplyNested.replace(deeplyNested.find("\"StorePageURL\":\"\"") + 15, 2,
                         std::string(100000, '[') + std::string(100000, ']'));
    struct Case {
        const char* what;
        std::optional<std::string> text; // the file's text; none: the folder itself is given
        std::string named;               // FILE stands for the file's path
        std::string fault = "";          // and what is wrong, where the name alone would not tell
    };
    // The 1 MB UUID and secret cases need no fault text because the name alone identifies them;
    // the secret is only called malformed, since its value is never shown.
    const Case cases[] = {
        {"a 1 MB base address", with("ServerBaseURL", "http://" + hostOfLabels(16 * 1024)),
         "ServerBaseURL \"http://aaa", "is longer than 2048 characters"},
        {"a 1 MB https address", with("FaceppBaseURL", "https://" + hostOfLabels(16 * 1024)),
         "FaceppBaseURL \"https://aaa", "is longer than 2048 characters"},
        {"a 1 MB page address", with("StorePageURL", "http://host/" + megabyte),
         "StorePageURL \"http://host/", "is longer than 2048 characters"},
        {"a 1 MB UUID", with("BeeCloudAppID", megabyte), "BeeCloudAppID \"aaa"},
        {"a 1 MB secret", with("AESKey", megabyte), "AESKey is malformed"},
        {"a folder", std::nullopt, "cannot read the settings file FILE: it is a folder"},
        {"not JSON", "{\"AESKey\": ", "the settings file FILE is not a JSON object"},
        {"deeply nested", deeplyNested, "StorePageURL is not a text"},
        {"bytes that are not text", std::string("\xff\xfe\0\x01", 4),
         "the settings file FILE is not a JSON object"},
    };
    testing::AppProcess app;
    testing::TemporaryFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = settingsFileOf(folder.path(), c.text);
        auto named = naming(c.named, file);

        auto run = app.run("quit\n", {"--settings", file.string()});
        EXPECT_EQ(run.exitStatus, 2) << run.errors.substr(0, 1000);
        EXPECT_NE(run.errors.find(named), std::string::npos) << run.errors.substr(0, 1000);
        EXPECT_NE(run.errors.find(c.fault), std::string::npos) << run.errors.substr(0, 1000);
        // Under 1000 characters shows that the 1 MB values were not written out.
        EXPECT_LT(run.errors.size(), 1000u) << "the value is not repeated in full";
        // A long run of a's could appear only if a long stretch of a value were repeated.
        EXPECT_EQ(run.errors.find(
                      "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"),
                  std::string::npos);
    }
}

// The app and the local app server read the settings through one reader: the same file and the
// same variables start both or stop both, with status 2 and a message naming the setting or file.
TEST(SettingsTest, TheAppAndTheServerGiveTheSameVerdictOnTheSameSettings) {
    const std::string megabyte(1 << 20, 'a');
    const std::string label64(64, 'a');
    // The file size limit, 16 MB.
    constexpr std::size_t FileLimit = 16 * 1024 * 1024;
    auto with = developmentTextWith;
    // Pads an otherwise valid file with trailing spaces up to exactly size bytes, so the case
    // tests only the limit.
    auto ofSize = [&](std::size_t size) {
        auto text = with("AESKey", "zembu-dev-key-01");
        return text + std::string(size - text.size(), ' ');
    };
    struct Case {
        const char* what;
        std::optional<std::string> text; // the file's text; none: the folder itself is given
        std::map<std::string, std::string> variables;
        std::vector<std::string> named; // FILE stands for the file's path; none: both start
        std::vector<std::string> serverFlags = {};
    };
    // An empty variable counts as unset: over a good file both programs start, and over a missing
    // AESKey both stop and name it.
    const Case cases[] = {
        {"an empty variable over a good file",
         with("AESKey", "zembu-dev-key-01"),
         {{"ZEMBU_AESKey", ""}},
         {}},
        {"an empty variable over a missing setting",
         with("AESKey", nullptr),
         {{"ZEMBU_AESKey", ""}},
         {"AESKey is missing"}},
        {"a 1 MB base address",
         with("ServerBaseURL", "http://" + hostOfLabels(16 * 1024)),
         {},
         {"ServerBaseURL \"http://aaa", "is longer than 2048 characters"}},
        {"a 1 MB page address",
         with("StorePageURL", "http://host/" + megabyte),
         {},
         {"StorePageURL \"http://host/aaa", "is longer than 2048 characters"}},
        {"a 300-character host name",
         with("AvatarBaseURL", "http://" + hostOfLabels(5)),
         {},
         {"AvatarBaseURL \"http://aaa", "has a host name longer than 253 characters"}},
        {"a 64-character host label",
         with("FaceppBaseURL", "https://" + label64 + ".example.com"),
         {},
         {"FaceppBaseURL \"https://aaa", "has a host label longer than 63 characters"}},
        {"a variable with a 64-character host label",
         with("AESKey", "zembu-dev-key-01"),
         {{"ZEMBU_BeeCloudWebhookURL", "http://" + label64 + "/hook"}},
         {"BeeCloudWebhookURL (from ZEMBU_BeeCloudWebhookURL) \"http://aaa",
          "has a host label longer than 63 characters"}},
        {"a 1 MB secret",
         with("IpaynowSignSecret", megabyte),
         {},
         {"IpaynowSignSecret is malformed; expected a text of 1 to 256 bytes"}},
        {"a 300-byte secret, the server's --sign-secret standing in for it",
         with("IpaynowSignSecret", std::string(300, 's')),
         {},
         {"IpaynowSignSecret is malformed; expected a text of 1 to 256 bytes"},
         {"--sign-secret", "s3cret"}},
        {"a folder", std::nullopt, {}, {"cannot read the settings file FILE: it is a folder"}},
        {"a file at the limit", ofSize(FileLimit), {}, {}},
        {"a file over the limit",
         ofSize(FileLimit + 1),
         {},
         {"cannot read the settings file FILE: it is larger than 16 MB"}},
    };
    testing::AppProcess app;
    testing::TemporaryFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = settingsFileOf(folder.path(), c.text);
        // Held by pointer so the ScopedEnvironment objects need not be movable; all of them are
        // restored when the vector is destroyed at the end of the case.
        std::vector<std::unique_ptr<ScopedEnvironment>> variables;
        for (const auto& [name, value] : c.variables)
            variables.push_back(std::make_unique<ScopedEnvironment>(name, value));

        auto run = app.run("quit\n", {"--settings", file.string()});
        int serverStatus = 0;
        std::string serverErrors;
        try {
            std::vector<std::string> serverFlags = {"--settings", file.string()};
            serverFlags.insert(serverFlags.end(), c.serverFlags.begin(), c.serverFlags.end());
            // If construction returns, serverStatus stays 0, which the expectations below read as
            // a server that started.
            testing::ServerProcess server(serverFlags);
        } catch (const testing::ServerProcess::StartFailure& failure) {
            serverStatus = failure.exitStatus;
            serverErrors = failure.what();
        }

        // Cases that name nothing must start both programs; every other case must stop both with
        // status 2.
        int expectedStatus = c.named.empty() ? 0 : 2;
        EXPECT_EQ(run.exitStatus, expectedStatus) << run.errors.substr(0, 1000);
        EXPECT_EQ(serverStatus, expectedStatus) << serverErrors.substr(0, 1000);
        for (const auto& message : c.named) {
            auto named = naming(message, file);
            EXPECT_NE(run.errors.find(named), std::string::npos) << run.errors.substr(0, 1000);
            EXPECT_NE(serverErrors.find(named), std::string::npos) << serverErrors.substr(0, 1000);
        }
        if (!c.named.empty()) {
            EXPECT_LT(run.errors.size(), 1000u) << "a value is never repeated in full";
            EXPECT_LT(serverErrors.size(), 1000u) << "a value is never repeated in full";
        }
    }
}

// Opening a named pipe for reading waits for a writer, which never comes: both programs must refuse
// it, and anything else that is not a regular file, at once. A program that waits is killed after
// a generous limit (AppProcess, ServerProcess), so that the test fails instead of hanging.
TEST(SettingsTest, ASettingsFileThatIsNotARegularFileStopsTheAppAndTheServerAtOnce) {
    testing::TemporaryFolder folder;
    auto pipe = folder.path() / "settings.json";
    // A FIFO in the temporary folder; mode 0600 limits it to the owner.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // /dev/null is a character device, a second kind of file that is not regular and that opens
    // without waiting.
    const std::filesystem::path files[] = {pipe, "/dev/null"};
    testing::AppProcess app;
    for (const auto& file : files) {
        SCOPED_TRACE(file.string());
        auto named = "cannot read the settings file " + file.string() + ": it is not a regular file";

        auto run = app.run("quit\n", {"--settings", file.string()});
        EXPECT_EQ(run.exitStatus, 2) << run.errors;
        EXPECT_NE(run.errors.find(named), std::string::npos) << run.errors;

        int serverStatus = 0;
        std::string serverErrors;
        try {
            testing::ServerProcess server({"--settings", file.string()});
        } catch (const testing::ServerProcess::StartFailure& failure) {
            serverStatus = failure.exitStatus;
            serverErrors = failure.what();
        }
        EXPECT_EQ(serverStatus, 2) << serverErrors;
        EXPECT_NE(serverErrors.find(named), std::string::npos) << serverErrors;
    }
}

TEST(SettingsTest, TheFileComesFromTheFlagThenTheEnvironmentThenTheSourceTree) {
    // An explicit argument wins. Otherwise ZEMBU_SETTINGS is used when it is non-empty, and
    // failing that the development file.
    EXPECT_EQ(Settings::settingsFile("/from/flag.json"), "/from/flag.json");
    {
        ScopedEnvironment variable("ZEMBU_SETTINGS", "/from/environment.json");
        EXPECT_EQ(Settings::settingsFile("/from/flag.json"), "/from/flag.json");
        EXPECT_EQ(Settings::settingsFile(), "/from/environment.json");
    }
    // An empty variable falls back to the file in the source tree.
    ScopedEnvironment empty("ZEMBU_SETTINGS", "");
    EXPECT_EQ(Settings::settingsFile(), DevelopmentFile);
}

} // namespace
} // namespace zembu
