/*
 * Turns the command line into ServerOptions in two passes. The first pass only sorts the arguments
 * into the switch --show-bmob and a map of flag values. The second pass reads that map in a fixed
 * order, so errors come out in that order whatever order the command line used. Settings come from
 * the app's own Settings::load with the server's required fields. Every failure, from a flag, a
 * setting or an input file, leaves as an Error that names what was wrong.
 */
#include "tools/server/ServerOptions.h"

#include "app/Settings.h"
#include "platform/foundation/RegularFile.h"
#include "platform/json/ShallowJson.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <variant>

namespace zembu {

namespace {

using Error = ServerOptions::Error;

// The settings the server cannot start without; `--sign-secret` may give IpaynowSignSecret.
const std::vector<Settings::Field>& serverNeeds() {
    // Built on the first call and returned by reference. --sign-secret is handed to Settings::load
    // separately, as a flag value for ipaynowSignSecret.
    static const std::vector<Settings::Field> needs = {
        &Settings::aesKey,
        &Settings::aesIV,
        &Settings::ipaynowAppID,
        &Settings::beeCloudAppID,
        &Settings::beeCloudMasterSecret,
        &Settings::ipaynowSignSecret,
    };
    return needs;
}

// The text of an input file; only a regular file of at most RegularFile::MaxSize bytes is read, and
// without waiting, so that a named pipe or a device given by mistake stops the server at once.
std::string readFile(const std::filesystem::path& file, const std::string& role) {
    auto contents = RegularFile::read(file);
    if (auto* failure = std::get_if<RegularFile::Failure>(&contents)) {
        // A folder gets its own message; every other failure, including a missing file, reports
        // RegularFile's reason.
        if (failure->fault == RegularFile::Fault::Folder)
            throw Error(role + " " + file.string() + " is a folder, not a file");
        throw Error(role + " " + file.string() + " cannot be read: " + failure->reason);
    }
    return std::move(std::get<std::string>(contents));
}

// Parsed as everything else from outside is, nested no deeper than ShallowJson::MaxDepth.
nlohmann::json readJsonFile(const std::filesystem::path& file, const std::string& role) {
    auto parsed = ShallowJson::parse(readFile(file, role));
    if (auto* refusal = std::get_if<ShallowJson::Refusal>(&parsed))
        throw Error(role + " " + file.string() + " cannot be used: " + refusal->reason);
    return std::move(std::get<nlohmann::json>(parsed));
}

int parseWhole(const std::string& flag, const std::string& text, int lowest, int highest) {
    int value = 0;
    // from_chars takes no '+', no leading spaces and no trailing text. For --port, "8080" gives
    // 8080, "80x" stops early and "-1" is below 0, so both are refused. A number beyond int's
    // range sets an error and is refused too.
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
    // getline yields no item for an empty list, so "" gives []. "a,,b" gives ["a", "", "b"], and a
    // trailing comma adds no empty name.
    for (std::string name; std::getline(stream, name, ',');)
        names.push_back(name);
    return names;
}

} // namespace

ServerOptions ServerOptions::parse(const std::vector<std::string>& arguments) {
    // Flags that take a value, collected first so that their order on the line does not matter.
    static const char* const ValueFlags[] = {
        "--port",     "--settings",     "--data",  "--online-params", "--status",
        "--payments", "--seed-records", "--fault", "--sign-secret",   "--read-budget"};
    std::map<std::string, std::string> values;
    bool showBmob = false;
    for (std::size_t index = 0; index < arguments.size(); ++index) {
        const std::string& flag = arguments[index];
        if (flag == "--show-bmob") {
            showBmob = true;
            continue;
        }
        // Only --show-bmob takes no value; any other text not in ValueFlags, including a stray
        // value, is refused.
        if (std::find(std::begin(ValueFlags), std::end(ValueFlags), flag) == std::end(ValueFlags))
            throw Error("unknown flag \"" + flag + "\"");
        if (index + 1 == arguments.size())
            throw Error(flag + " needs a value");
        // The next argument is taken as the value whatever it looks like, so "--port --data" gives
        // --port the text "--data", which parseWhole then refuses. A repeated flag overwrites its
        // earlier value.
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
    // An empty --data is refused as well as a missing one; the folder is only recorded here, not
    // looked at on disk.
    if (!dataFolder || dataFolder->empty())
        throw Error("--data is required: the folder that keeps the posted orders");
    options.dataFolder = *dataFolder;

    auto settingsFile = value("--settings");
    if (!settingsFile)
        throw Error("--settings is required: the settings file (see config/development.json)");
    std::vector<Settings::FlagValue> settingFlags;
    if (auto secret = value("--sign-secret"))
        settingFlags.push_back({&Settings::ipaynowSignSecret, "--sign-secret", *secret});
    Settings settings;
    try {
        settings = Settings::load(*settingsFile, serverNeeds(), settingFlags);
    } catch (const SettingsError& error) {
        // Rethrown as Error with the same message, so a bad settings file ends parsing the same
        // way a bad flag does.
        throw Error(error.what());
    }
    options.aesKey = settings.aesKey;
    options.aesIv = settings.aesIV;
    options.ipaynowAppId = settings.ipaynowAppID;
    options.beeCloudAppId = settings.beeCloudAppID;
    options.beeCloudMasterSecret = settings.beeCloudMasterSecret;
    options.signSecret = settings.ipaynowSignSecret;

    // These defaults hold only when no --online-params file is given. A file replaces them whole,
    // so any key it lacks stays absent unless a flag below sets it.
    options.onlineParams = {{"status", 0}, {"payments", {"apple", "alipay"}}, {"show_bmob", false}};
    if (auto file = value("--online-params"))
        options.onlineParams = readJsonFile(*file, "online parameters file");
    bool hasParamFlags = value("--status") || value("--payments") || showBmob;
    // The three flags write members, so a file holding an array or a number cannot take them.
    // Without those flags, whatever JSON the file holds is kept as it is.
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
        // An empty array passes, since all_of is true when there are no rows; a non-array, or any
        // row that is not an object, is refused.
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

// The text restates the defaults (port 8080, read budget 10, the online parameters above), so a
// change to one of them needs this text changed too.
std::string ServerOptions::usage() {
    return R"(usage: zembu-server --settings FILE --data DIR [--port N] [options]

The local app server, on 127.0.0.1 only. Its first line of output is
"listening on http://127.0.0.1:PORT". SIGTERM or SIGINT stops it. Exit status:
0 once stopped, 1 when it cannot open its orders, listen or serve, 2 on a flag,
setting or file it cannot use, or a data folder it cannot make, open or write.
The files it is given, and an orders.json in the data folder, are read only
when they are regular files of at most 16 MB.

  --port N               port to listen on (default 8080; 0 picks a free one)
  --settings FILE        required: the settings file (config/development.json
                         form); the server needs AESKey, AESIV, IpaynowAppID,
                         IpaynowSignSecret, BeeCloudAppID and BeeCloudMasterSecret,
                         and checks every other setting present as the app does;
                         a ZEMBU_<Name> variable that is set and not empty
                         overrides the file
  --data DIR             required: the folder that keeps the orders (orders.sqlite;
                         an orders.json of an earlier version is taken in once)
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
