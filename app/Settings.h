#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

namespace zembu {

// A settings file or environment that cannot be used. The message names every setting that is
// missing or malformed and the form it must have; it never holds the value of a secret.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The deployment's addresses, identifiers and keys. Read from a JSON settings file whose keys are
// the setting names; an environment variable `ZEMBU_<Name>` that is set and not empty overrides
// the file. Every setting but the two optional ones is required, and each is checked against its
// form. Other keys of the file are left to other readers (the local app server keeps its own there).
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
    // Optional; empty when not set. They serve the stand-ins of the payment services, not the app.
    std::string beeCloudWebhookURL;   // http(s)://host[:port][/path...]
    std::string beeCloudMasterSecret; // secret: lower-case UUID form; the service's and the server's
    std::string ipaynowSignSecret;    // secret: any text

    // Checks the settings of a JSON object (no environment); throws SettingsError.
    static Settings fromJson(const nlohmann::json& values);
    // Reads `file`, applies the environment's overrides and checks the result; throws
    // SettingsError, also when the file cannot be read or is not a JSON object.
    static Settings load(const std::filesystem::path& file);
    // The file to read: `fromFlag` (the `--settings` flag), else `ZEMBU_SETTINGS`, else the
    // development settings of the source tree (config/development.json).
    static std::filesystem::path settingsFile(const std::optional<std::filesystem::path>& fromFlag = {});

    // The settings in use. On first use without `setCurrent`, loads `settingsFile()`, which throws
    // SettingsError when that fails.
    static std::shared_ptr<const Settings> current();
    static void setCurrent(Settings settings);
};

} // namespace zembu
