#include "app/Settings.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <string_view>

namespace zembu {

namespace {

enum class Secrecy { Plain, Secret };
enum class Presence { Required, Optional };

struct Form {
    const char* description;
    bool (*matches)(const std::string& text);
};

bool allOf(std::string_view text, bool (*accepts)(char)) {
    return std::all_of(text.begin(), text.end(), accepts);
}

bool allOf(std::string_view text, std::size_t length, bool (*accepts)(char)) {
    return text.size() == length && allOf(text, accepts);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLowerHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f');
}

bool isLetterOrDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// 8, 4, 4, 4 and 12 lower-case hexadecimal digits joined by hyphens.
bool isLowerCaseUuid(std::string_view text) {
    if (text.size() != 36)
        return false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        bool hyphen = at == 8 || at == 13 || at == 18 || at == 23;
        if (hyphen ? text[at] != '-' : !isLowerHex(text[at]))
            return false;
    }
    return true;
}

// A name (letters, digits, dots and hyphens, a letter or digit at both ends), an IPv4 address,
// or a bracketed IPv6 address.
bool isHost(std::string_view host) {
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        return allOf(host.substr(1, host.size() - 2), [](char c) {
            return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' || c == '.';
        });
    return !host.empty() && isLetterOrDigit(host.front()) && isLetterOrDigit(host.back()) &&
           allOf(host, [](char c) { return isLetterOrDigit(c) || c == '.' || c == '-'; });
}

// 1 to 65535, in at most 5 digits.
bool isPort(std::string_view port) {
    if (port.empty() || port.size() > 5 || !allOf(port, isDigit))
        return false;
    int value = std::stoi(std::string(port));
    return value >= 1 && value <= 65535;
}

enum class Schemes { HttpOrHttps, HttpsOnly };
enum class Path { Refused, Allowed };

// scheme://host[:port], then, where a path is allowed, a "/", "?" or "#" and printable ASCII
// without spaces. No user part. Checked by hand: a pattern engine may recurse on a long value.
bool isAddress(std::string_view text, Schemes schemes, Path path) {
    auto separator = text.find("://");
    if (separator == std::string_view::npos)
        return false;
    auto scheme = text.substr(0, separator);
    if (scheme != "https" && !(scheme == "http" && schemes == Schemes::HttpOrHttps))
        return false;
    auto rest = text.substr(separator + 3);
    auto authority = rest.substr(0, rest.find_first_of("/?#"));
    auto trailer = rest.substr(authority.size());
    if (!trailer.empty() &&
        (path == Path::Refused || !allOf(trailer, [](char c) { return c >= '!' && c <= '~'; })))
        return false;

    // The port follows the host after a colon; a bracketed host holds colons of its own.
    auto hostLength = authority.find(':');
    if (authority.starts_with('[')) {
        auto close = authority.find(']');
        hostLength = close == std::string_view::npos ? close : close + 1;
    }
    auto host = authority.substr(0, hostLength);
    auto port = authority.substr(host.size());
    return isHost(host) && (port.empty() || (port.front() == ':' && isPort(port.substr(1))));
}

const Form PrintableAscii16{"16 printable ASCII characters", [](const std::string& text) {
                                return allOf(text, 16, [](char c) { return c >= ' ' && c <= '~'; });
                            }};
const Form Digits16{"16 decimal digits", [](const std::string& text) { return allOf(text, 16, isDigit); }};
const Form LowerHex24{"24 lower-case hexadecimal characters",
                      [](const std::string& text) { return allOf(text, 24, isLowerHex); }};
const Form LowerHex32{"32 lower-case hexadecimal characters",
                      [](const std::string& text) { return allOf(text, 32, isLowerHex); }};
const Form LettersAndDigits32{"32 ASCII letters and digits",
                              [](const std::string& text) { return allOf(text, 32, isLetterOrDigit); }};
const Form LowerCaseUuid{"a UUID in lower-case hexadecimal, groups of 8, 4, 4, 4 and 12 joined by hyphens",
                         [](const std::string& text) { return isLowerCaseUuid(text); }};
const Form BaseAddress{
    "an http or https address of a host, with an optional port and no path or trailing "
    "slash (like http://127.0.0.1:8080)",
    [](const std::string& text) { return isAddress(text, Schemes::HttpOrHttps, Path::Refused); }};
const Form HttpsBaseAddress{
    "an https address of a host, with an optional port and no path or trailing slash "
    "(like https://faces.example.com)",
    [](const std::string& text) { return isAddress(text, Schemes::HttpsOnly, Path::Refused); }};
const Form PageAddress{
    "an http or https address of a host, a path allowed (like http://127.0.0.1:8080/store)",
    [](const std::string& text) { return isAddress(text, Schemes::HttpOrHttps, Path::Allowed); }};
const Form AnyText{"a text", [](const std::string&) { return true; }};

struct Setting {
    const char* name;
    std::string Settings::*member;
    const Form& form;
    Secrecy secrecy = Secrecy::Plain;
    Presence presence = Presence::Required;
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
    {"BeeCloudWebhookURL", &Settings::beeCloudWebhookURL, PageAddress, Secrecy::Plain, Presence::Optional},
    {"BeeCloudMasterSecret", &Settings::beeCloudMasterSecret, LowerCaseUuid, Secrecy::Secret, Presence::Optional},
    {"IpaynowSignSecret", &Settings::ipaynowSignSecret, AnyText, Secrecy::Secret, Presence::Optional},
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
            if (setting.presence == Presence::Optional)
                continue;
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

// Settings files are small; reading stops at this size, so an endless file (a device, a pipe)
// cannot use up the memory.
constexpr std::size_t MaxSettingsFileSize = 16 * 1024 * 1024;

// The text of a settings file; throws SettingsError naming the file when it cannot be read.
std::string readSettingsFile(const std::filesystem::path& file) {
    auto unreadable = [&](const std::string& why) {
        return SettingsError("cannot read the settings file " + file.string() + why);
    };
    std::error_code error;
    if (std::filesystem::is_directory(file, error))
        throw unreadable(": it is a folder");
    std::ifstream input(file, std::ios::binary);
    if (!input)
        throw unreadable("");
    std::string text;
    char buffer[64 * 1024];
    // `read` turns a failing read into a stream state, where a direct read of the buffer would throw.
    while (input.read(buffer, sizeof buffer) || input.gcount() > 0) {
        text.append(buffer, std::size_t(input.gcount()));
        if (text.size() > MaxSettingsFileSize)
            throw unreadable(": it is larger than " + std::to_string(MaxSettingsFileSize / (1024 * 1024)) +
                             " MB");
    }
    if (input.bad())
        throw unreadable("");
    return text;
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
    auto values = nlohmann::json::parse(readSettingsFile(file), nullptr, /*allow_exceptions=*/false);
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
