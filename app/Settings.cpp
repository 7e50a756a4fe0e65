#include "app/Settings.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>

namespace zembu {

namespace {

enum class Secrecy { Plain, Secret };

struct Form {
    const char* description;
    bool (*matches)(const std::string& text);
};

bool allOf(const std::string& text, std::size_t length, bool (*accepts)(char)) {
    return text.size() == length && std::all_of(text.begin(), text.end(), accepts);
}

bool isLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

enum class Path { Refused, Allowed };

bool isAddress(const std::string& text, const char* schemes, Path path) {
    // scheme://host[:port] with a name, an IPv4 address or a bracketed IPv6 host; no user part.
    static const std::string host = R"((\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?))";
    std::regex form(std::string("(") + schemes + ")://" + host + "(:([0-9]{1,5}))?" +
                    (path == Path::Allowed ? "([/?#][!-~]*)?" : ""));
    std::smatch parts;
    if (!std::regex_match(text, parts, form))
        return false;
    if (parts[5].matched) {
        int port = std::stoi(parts[5].str());
        return port >= 1 && port <= 65535;
    }
    return true;
}

const Form PrintableAscii16{"16 printable ASCII characters", [](const std::string& text) {
                                return allOf(text, 16, [](char c) { return c >= ' ' && c <= '~'; });
                            }};
const Form Digits16{"16 decimal digits", [](const std::string& text) {
                        return allOf(text, 16, [](char c) { return c >= '0' && c <= '9'; });
                    }};
const Form LowerHex24{"24 lower-case hexadecimal characters",
                      [](const std::string& text) { return allOf(text, 24, isLowerHex); }};
const Form LowerHex32{"32 lower-case hexadecimal characters",
                      [](const std::string& text) { return allOf(text, 32, isLowerHex); }};
const Form LettersAndDigits32{"32 ASCII letters and digits", [](const std::string& text) {
                                  return allOf(text, 32, [](char c) {
                                      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                                             (c >= 'A' && c <= 'Z');
                                  });
                              }};
const Form LowerCaseUuid{"a UUID in lower-case hexadecimal, groups of 8, 4, 4, 4 and 12 joined by hyphens",
                         [](const std::string& text) {
                             static const std::regex form(
                                 "[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
                             return std::regex_match(text, form);
                         }};
const Form BaseAddress{"an http or https address of a host, with an optional port and no path or trailing "
                       "slash (like http://127.0.0.1:8080)",
                       [](const std::string& text) { return isAddress(text, "http|https", Path::Refused); }};
const Form HttpsBaseAddress{"an https address of a host, with an optional port and no path or trailing slash "
                            "(like https://faces.example.com)",
                            [](const std::string& text) { return isAddress(text, "https", Path::Refused); }};
const Form PageAddress{
    "an http or https address of a host, a path allowed (like http://127.0.0.1:8080/store)",
    [](const std::string& text) { return isAddress(text, "http|https", Path::Allowed); }};

struct Setting {
    const char* name;
    std::string Settings::*member;
    const Form& form;
    Secrecy secrecy = Secrecy::Plain;
};

const Setting AllSettings[] = {
    {"ServerBaseURL", &Settings::serverBaseURL, BaseAddress},
    {"AESKey", &Settings::aesKey, PrintableAscii16, Secrecy::Secret},
    {"AESIV", &Settings::aesIV, Digits16, Secrecy::Secret},
    {"IpaynowAppID", &Settings::ipaynowAppID, Digits16},
    {"AnalyticsAppKey", &Settings::analyticsAppKey, LowerHex24},
    {"BmobAppKey", &Settings::bmobAppKey, LowerHex32},
    {"BeeCloudAppID", &Settings::beeCloudAppID, LowerCaseUuid},
    {"BeeCloudAppSecret", &Settings::beeCloudAppSecret, LowerCaseUuid, Secrecy::Secret},
    {"FaceppApiKey", &Settings::faceppApiKey, LowerHex32},
    {"FaceppApiSecret", &Settings::faceppApiSecret, LettersAndDigits32, Secrecy::Secret},
    {"FaceppBaseURL", &Settings::faceppBaseURL, HttpsBaseAddress},
    {"AvatarBaseURL", &Settings::avatarBaseURL, BaseAddress},
    {"StorePageURL", &Settings::storePageURL, PageAddress},
};

std::string environmentName(const Setting& setting) {
    return std::string("ZEMBU_") + setting.name;
}

// Where a value came from, for the error message: the file (or object) or a variable.
using Origins = std::map<std::string, std::string>;

std::string shown(const nlohmann::json& value) {
    auto text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return text.size() > 80 ? text.substr(0, 77) + "..." : text;
}

Settings checked(const nlohmann::json& values, const Origins& origins, const std::string& source) {
    Settings settings;
    std::string problems;
    for (const auto& setting : AllSettings) {
        auto found = values.find(setting.name);
        std::string problem;
        if (found == values.end()) {
            problem = "is missing";
        } else if (!found->is_string()) {
            problem = "is not a text";
        } else if (!setting.form.matches(found->get<std::string>())) {
            problem = setting.secrecy == Secrecy::Secret ? "is malformed" : shown(*found) + " is malformed";
        } else {
            settings.*setting.member = found->get<std::string>();
            continue;
        }
        std::string origin;
        if (auto from = origins.find(setting.name); from != origins.end())
            origin = " (from " + from->second + ")";
        problems += "\n  " + std::string(setting.name) + origin + " " + problem + "; expected " +
                    setting.form.description;
    }
    if (!problems.empty())
        throw SettingsError("invalid settings" + (source.empty() ? std::string() : " in " + source) + ":" +
                            problems);
    return settings;
}

std::mutex currentMutex;
std::shared_ptr<const Settings> currentSettings;

} // namespace

Settings Settings::fromJson(const nlohmann::json& values) {
    if (!values.is_object())
        throw SettingsError("invalid settings: not a JSON object");
    return checked(values, {}, "");
}

Settings Settings::load(const std::filesystem::path& file) {
    std::ifstream input(file);
    if (!input)
        throw SettingsError("cannot read the settings file " + file.string());
    auto values = nlohmann::json::parse(input, nullptr, /*allow_exceptions=*/false);
    if (!values.is_object())
        throw SettingsError("the settings file " + file.string() + " is not a JSON object");

    Origins origins;
    for (const auto& setting : AllSettings) {
        auto variable = environmentName(setting);
        if (const char* value = std::getenv(variable.c_str()); value && *value) {
            values[setting.name] = value;
            origins[setting.name] = variable;
        }
    }
    return checked(values, origins, file.string());
}

std::filesystem::path Settings::settingsFile(const std::optional<std::filesystem::path>& fromFlag) {
    if (fromFlag)
        return *fromFlag;
    if (const char* fromEnvironment = std::getenv("ZEMBU_SETTINGS"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return std::filesystem::path(ZEMBU_SOURCE_DIR) / "config" / "development.json";
}

std::shared_ptr<const Settings> Settings::current() {
    std::lock_guard lock(currentMutex);
    if (!currentSettings)
        currentSettings = std::make_shared<const Settings>(load(settingsFile()));
    return currentSettings;
}

void Settings::setCurrent(Settings settings) {
    std::lock_guard lock(currentMutex);
    currentSettings = std::make_shared<const Settings>(std::move(settings));
}

} // namespace zembu
