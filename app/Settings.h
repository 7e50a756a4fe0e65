#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zembu {

// A settings file or environment that cannot be used. The message names every setting that is
// missing or malformed and the form it must have; it never holds the value of a secret.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The deployment's addresses, identifiers and keys, shared by the app and the local app server.
// Read from a JSON settings file whose keys are the setting names; an environment variable
// `ZEMBU_<Name>` that is set and not empty overrides the file. Every setting present is checked
// against its form, whichever program reads the file, so that one file gets one verdict; each
// program names the settings it cannot do without. Other keys of the file are left alone.
//
// The app reads one current set (`current`): the one given at start-up, or else the one found
// where `settingsFile` says. Tests replace it with `setCurrent`.
class Settings {
public:
    std::string serverBaseURL;     // http(s)://host[:port], no path, no trailing slash
    std::string aesKey;            // secret: 16 printable ASCII characters
    std::string aesIV;             // secret: 16 ASCII digits
    std::string ipaynowAppID;      // 16 decimal digits
    std::string analyticsAppKey;   // 24 lower-case hexadecimal characters
    std::string bmobAppKey;        // 32 lower-case hexadecimal characters
    std::string beeCloudAppID;     // lower-case UUID form
    std::string beeCloudAppSecret; // secret: lower-case UUID form
    std::string faceppApiKey;      // 32 lower-case hexadecimal characters
    std::string faceppApiSecret;   // secret: 32 letters and digits
    std::string faceppBaseURL;     // https://host[:port], no path, no trailing slash
    std::string avatarBaseURL;     // http(s)://host[:port], no path, no trailing slash
    std::string storePageURL;      // http(s)://host[:port][/path...]
    // The app does without these; they serve the stand-ins of the payment services and the server.
    std::string beeCloudWebhookURL;   // http(s)://host[:port][/path...]
    std::string beeCloudMasterSecret; // secret: lower-case UUID form; the service's and the server's
    std::string ipaynowSignSecret;    // secret: 1 to 256 bytes of text
    // Every address above is at most 2048 characters, its host name at most 253 and each label
    // of it at most 63 (SettingForm).

    // One setting, as a program names those it needs.
    using Field = std::string Settings::*;
    // A value from a program's command line: it takes the place of the environment's and the
    // file's, even when empty, and is checked against the same form. The value it stands in for is
    // checked all the same, so that a file gets the same verdict with the flag as without it.
    struct FlagValue {
        Field field;
        std::string flag; // named in the message when the value is wrong
        std::string value;
    };
    // The settings the app cannot start without: all but the last three.
    static const std::vector<Field>& appNeeds();

    // Checks the settings of a JSON object (no environment); throws SettingsError.
    static Settings fromJson(const nlohmann::json& values, const std::vector<Field>& needed = appNeeds());
    // Reads `file` (a regular file of at most 16 MB), applies the environment's overrides, then
    // `flags`, and checks the result; throws SettingsError, also when the file cannot be read or is
    // not a JSON object. A setting the program does not need stays empty when it is absent.
    static Settings load(const std::filesystem::path& file, const std::vector<Field>& needed = appNeeds(),
                         const std::vector<FlagValue>& flags = {});
    // The file to read: `fromFlag` (the `--settings` flag), else `ZEMBU_SETTINGS`, else the
    // development settings of the source tree (config/development.json).
    static std::filesystem::path settingsFile(const std::optional<std::filesystem::path>& fromFlag = {});

    // The settings in use. On first use without `setCurrent`, loads `settingsFile()`, which throws
    // SettingsError when that fails.
    static std::shared_ptr<const Settings> current();
    static void setCurrent(Settings settings);
};

} // namespace zembu
