#include "tools/server/ServerOptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>

namespace zembu {

namespace {

using Error = ServerOptions::Error;

bool isPrintableAscii(char c) {
    return c >= 0x20 && c <= 0x7e;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLowerHex(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f');
}

bool allOf(const std::string& text, std::size_t length, bool (*accepts)(char)) {
    return text.size() == length && std::all_of(text.begin(), text.end(), accepts);
}

// Eight, four, four, four and twelve lower-case hex digits joined by hyphens.
bool isLowerCaseUuid(const std::string& text) {
    constexpr std::size_t Hyphens[] = {8, 13, 18, 23};
    if (text.size() != 36)
        return false;
    for (std::size_t index = 0; index < text.size(); ++index) {
        bool hyphenHere = std::find(std::begin(Hyphens), std::end(Hyphens), index) != std::end(Hyphens);
        if (hyphenHere ? text[index] != '-' : !isLowerHex(text[index]))
            return false;
    }
    return true;
}

struct SettingForm {
    const char* name;
    const char* description;
    bool (*matches)(const std::string& value);
};

// The forms the app checks too.
const SettingForm AesKeyForm{"AESKey", "16 printable ASCII characters",
                             [](const std::string& value) { return allOf(value, 16, isPrintableAscii); }};
const SettingForm AesIvForm{"AESIV", "16 ASCII digits",
                            [](const std::string& value) { return allOf(value, 16, isDigit); }};
const SettingForm IpaynowAppIdForm{"IpaynowAppID", "16 decimal digits",
                                   [](const std::string& value) { return allOf(value, 16, isDigit); }};
const SettingForm BeeCloudAppIdForm{"BeeCloudAppID", "a lower-case UUID", isLowerCaseUuid};
const SettingForm BeeCloudMasterSecretForm{"BeeCloudMasterSecret", "a lower-case UUID", isLowerCaseUuid};

// The server's own secret for Ipaynow signatures.
constexpr std::size_t MaxSignSecretLength = 256;
const std::string SignSecretForm = "a text of 1 to " + std::to_string(MaxSignSecretLength) + " characters";
bool isSignSecret(const std::string& value) {
    return !value.empty() && value.size() <= MaxSignSecretLength;
}

std::string readFile(const std::filesystem::path& file, const std::string& role) {
    std::error_code error;
    if (std::filesystem::is_directory(file, error))
        throw Error(role + " " + file.string() + " is a folder, not a file");
    std::ifstream input(file, std::ios::binary);
    if (!input)
        throw Error(role + " " + file.string() + " cannot be read");
    std::stringstream contents;
    contents << input.rdbuf();
    return contents.str();
}

nlohmann::json readJsonFile(const std::filesystem::path& file, const std::string& role) {
    auto document = nlohmann::json::parse(readFile(file, role), nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded())
        throw Error(role + " " + file.string() + " is not valid JSON");
    return document;
}

std::string readSetting(const nlohmann::json& settings, const std::filesystem::path& file,
                        const SettingForm& form) {
    std::string variable = std::string("ZEMBU_") + form.name;
    std::string value;
    if (const char* fromEnvironment = std::getenv(variable.c_str())) {
        value = fromEnvironment;
    } else {
        auto found = settings.find(form.name);
        if (found == settings.end())
            throw Error(std::string("setting ") + form.name + " is missing: set it in " + file.string() +
                        " or in " + variable);
        if (!found->is_string())
            throw Error(std::string("setting ") + form.name + " must be a text (" + form.description + ")");
        value = found->get<std::string>();
    }
    // The value itself is never shown: the key, the vector and the secrets are secrets.
    if (!form.matches(value))
        throw Error(std::string("setting ") + form.name + " must be " + form.description);
    return value;
}

// The server's own secret for Ipaynow signatures: a text that is not empty, never shown.
std::string readSignSecret(const nlohmann::json& settings, const std::string& file) {
    constexpr const char* Name = "IpaynowSignSecret";
    if (const char* fromEnvironment = std::getenv("ZEMBU_IpaynowSignSecret");
        fromEnvironment && *fromEnvironment) {
        if (!isSignSecret(fromEnvironment))
            throw Error(std::string("setting ") + Name + " must be " + SignSecretForm);
        return fromEnvironment;
    }
    auto found = settings.find(Name);
    if (found == settings.end() || !found->is_string() || !isSignSecret(found->get<std::string>()))
        throw Error(std::string("setting ") + Name + " must be " + SignSecretForm + ": set it in " + file +
                    " or in ZEMBU_" + Name + ", or pass --sign-secret");
    return found->get<std::string>();
}

int parseWhole(const std::string& flag, const std::string& text, int lowest, int highest) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < lowest ||
        value > highest)
        throw Error(flag + " needs a whole number from " + std::to_string(lowest) + " to " +
                    std::to_string(highest) + ", not \"" + text + "\"");
    return value;
}

nlohmann::json splitPayments(const std::string& list) {
    auto names = nlohmann::json::array();
    std::stringstream stream(list);
    for (std::string name; std::getline(stream, name, ',');)
        names.push_back(name);
    return names;
}

} // namespace

ServerOptions ServerOptions::parse(const std::vector<std::string>& arguments) {
    // Flags that take a value, collected first so that their order on the line does not matter.
    static const char* const ValueFlags[] = {"--port",          "--settings", "--data",
                                             "--online-params", "--status",   "--payments",
                                             "--seed-records",  "--fault",    "--sign-secret", "--read-budget"};
    std::map<std::string, std::string> values;
    bool showBmob = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& flag = arguments[index];
        if (flag == "--show-bmob") {
            showBmob = true;
            continue;
        }
        if (std::find(std::begin(ValueFlags), std::end(ValueFlags), flag) == std::end(ValueFlags))
            throw Error("unknown flag \"" + flag + "\"");
        if (index + 1 == arguments.size())
            throw Error(flag + " needs a value");
        values[flag] = arguments[++index];
    }
    auto value = [&](const std::string& flag) -> std::optional<std::string> {
        auto found = values.find(flag);
        return found == values.end() ? std::nullopt : std::optional(found->second);
    };

    ServerOptions options;
    if (auto port = value("--port"))
        options.port = parseWhole("--port", *port, 0, 65535);

    auto dataFolder = value("--data");
    if (!dataFolder || dataFolder->empty())
        throw Error("--data is required: the folder that keeps the posted orders");
    options.dataFolder = *dataFolder;

    auto settingsFile = value("--settings");
    if (!settingsFile)
        throw Error("--settings is required: the settings file (see config/development.json)");
    auto settings = readJsonFile(*settingsFile, "settings file");
    if (!settings.is_object())
        throw Error("settings file " + *settingsFile + " must hold a JSON object");
    options.aesKey = readSetting(settings, *settingsFile, AesKeyForm);
    options.aesIv = readSetting(settings, *settingsFile, AesIvForm);
    options.ipaynowAppId = readSetting(settings, *settingsFile, IpaynowAppIdForm);
    options.beeCloudAppId = readSetting(settings, *settingsFile, BeeCloudAppIdForm);
    options.beeCloudMasterSecret = readSetting(settings, *settingsFile, BeeCloudMasterSecretForm);

    if (auto secret = value("--sign-secret")) {
        if (!isSignSecret(*secret))
            throw Error("--sign-secret must be " + SignSecretForm);
        options.signSecret = *secret;
    } else {
        options.signSecret = readSignSecret(settings, *settingsFile);
    }

    options.onlineParams = {{"status", 0}, {"payments", {"apple", "alipay"}}, {"show_bmob", false}};
    if (auto file = value("--online-params"))
        options.onlineParams = readJsonFile(*file, "online parameters file");
    bool hasParamFlags = value("--status") || value("--payments") || showBmob;
    if (hasParamFlags && !options.onlineParams.is_object())
        throw Error("--status, --payments and --show-bmob need the online parameters to be a JSON object");
    if (auto status = value("--status"))
        options.onlineParams["status"] =
            parseWhole("--status", *status, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    if (auto payments = value("--payments"))
        options.onlineParams["payments"] = splitPayments(*payments);
    if (showBmob)
        options.onlineParams["show_bmob"] = true;

    if (auto file = value("--seed-records")) {
        options.seedRecords = readJsonFile(*file, "seed records file");
        bool rowsAreObjects = options.seedRecords.is_array() &&
                              std::all_of(options.seedRecords.begin(), options.seedRecords.end(),
                                          [](const nlohmann::json& row) { return row.is_object(); });
        if (!rowsAreObjects)
            throw Error("seed records file " + *file + " must hold a JSON array of objects");
    }

    if (auto fault = value("--fault")) {
        auto parsed = FaultMode::parse(*fault);
        if (!parsed)
            throw Error("--fault needs none, html, json500, empty, delay:MS or drop, not \"" + *fault + "\"");
        options.fault = *parsed;
    }
    if (auto budget = value("--read-budget"))
        options.readBudget = std::chrono::seconds(parseWhole("--read-budget", *budget, 1, 3600));
    return options;
}

std::string ServerOptions::usage() {
    return R"(usage: zembu-server --settings FILE --data DIR [--port N] [options]

The local app server, on 127.0.0.1 only. Its first line of output is
"listening on http://127.0.0.1:PORT". SIGTERM or SIGINT stops it.

  --port N               port to listen on (default 8080; 0 picks a free one)
  --settings FILE        settings file (config/development.json form); the server
                         needs AESKey, AESIV, IpaynowAppID, IpaynowSignSecret,
                         BeeCloudAppID and BeeCloudMasterSecret; ZEMBU_<Name>
                         environment variables override the file
  --data DIR             folder that keeps the orders (orders.sqlite; an
                         orders.json of an earlier version is taken in once)
  --online-params FILE   the online parameters reply, a JSON file
  --status N             online parameter "status" (default 0)
  --payments a,b         online parameter "payments" (default apple,alipay;
                         "" for an empty list)
  --show-bmob            online parameter "show_bmob" true (default false)
  --seed-records FILE    JSON array of records rows served besides posted orders;
                         a row with "device_id" goes to that device only
  --fault MODE           fault of the /api/ routes: none, html, json500, empty,
                         delay:MS, drop (default none)
  --sign-secret TEXT     secret of the Ipaynow signature (default: the setting IpaynowSignSecret)
  --read-budget SECONDS  how long one connection may wait for its client in all
                         before it is cut off, 1 to 3600 (default 10)

Admin routes (tests):
  GET    /admin/requests        what the server received, oldest first
  DELETE /admin/requests        forget it
  POST   /admin/fault           body: a fault MODE
  DELETE /admin/fault           back to normal replies
  POST   /admin/online_params   body: the new online parameters reply (JSON)
)";
}

} // namespace zembu
