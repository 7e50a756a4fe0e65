#include "app/Settings.h"

#include "app/SettingForm.h"
#include "platform/foundation/RegularFile.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>

namespace zembu {

namespace {

enum class Secrecy { Plain, Secret };

struct Setting {
    const char* name;
    Settings::Field field;
    const SettingForm& form;
    Secrecy secrecy = Secrecy::Plain;
};

const Setting AllSettings[] = {
    {"ServerBaseURL", &Settings::serverBaseURL, SettingForm::BaseAddress},
    {"AESKey", &Settings::aesKey, SettingForm::PrintableAscii16, Secrecy::Secret},
    {"AESIV", &Settings::aesIV, SettingForm::Digits16, Secrecy::Secret},
    {"IpaynowAppID", &Settings::ipaynowAppID, SettingForm::Digits16},
    {"AnalyticsAppKey", &Settings::analyticsAppKey, SettingForm::LowerHex24},
    {"BmobAppKey", &Settings::bmobAppKey, SettingForm::LowerHex32},
    {"BeeCloudAppID", &Settings::beeCloudAppID, SettingForm::LowerCaseUuid},
    {"BeeCloudAppSecret", &Settings::beeCloudAppSecret, SettingForm::LowerCaseUuid, Secrecy::Secret},
    {"FaceppApiKey", &Settings::faceppApiKey, SettingForm::LowerHex32},
    {"FaceppApiSecret", &Settings::faceppApiSecret, SettingForm::LettersAndDigits32, Secrecy::Secret},
    {"FaceppBaseURL", &Settings::faceppBaseURL, SettingForm::HttpsBaseAddress},
    {"AvatarBaseURL", &Settings::avatarBaseURL, SettingForm::BaseAddress},
    {"StorePageURL", &Settings::storePageURL, SettingForm::PageAddress},
    {"BeeCloudWebhookURL", &Settings::beeCloudWebhookURL, SettingForm::PageAddress},
    {"BeeCloudMasterSecret", &Settings::beeCloudMasterSecret, SettingForm::LowerCaseUuid, Secrecy::Secret},
    {"IpaynowSignSecret", &Settings::ipaynowSignSecret, SettingForm::SignSecret, Secrecy::Secret},
};

std::string environmentName(const Setting& setting) {
    return std::string("ZEMBU_") + setting.name;
}

// Where a value came from, for the error message: the file (or object) or a variable.
using Origins = std::map<std::string, std::string>;

bool isContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The value as the message shows it, cut short when long. The dump is valid UTF-8 (a byte that is
// not becomes U+FFFD), and the cut backs off to the start of a character so that it stays so.
std::string shown(const nlohmann::json& value) {
    auto text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() <= 80)
        return text;
    std::size_t cut = 77;
    while (cut > 0 && isContinuationByte(text[cut]))
        --cut;
    return text.substr(0, cut) + "...";
}

// What is wrong with one value of `setting`, as the message says it; empty when nothing is.
std::string problemOf(const Setting& setting, const nlohmann::json& value) {
    if (!value.is_string())
        return "is not a text";
    auto fault = setting.form.faultOf(value.get_ref<const std::string&>());
    if (fault.empty() || setting.secrecy == Secrecy::Secret)
        return fault;
    return shown(value) + " " + fault;
}

// Checks every setting of `values` (the file's, or the environment's in its place) and every flag
// value, each against its setting's form; a flag's value is the one kept. Checking the value a flag
// stands in for as well gives a file the same verdict from a program with the flag as from one
// without it.
Settings checked(const nlohmann::json& values, const std::vector<Settings::Field>& needed,
                 const std::vector<Settings::FlagValue>& flags, const Origins& origins,
                 const std::string& source) {
    Settings settings;
    std::string problems;
    auto report = [&](const Setting& setting, const std::string& origin, const std::string& problem) {
        problems += "\n  " + std::string(setting.name) + (origin.empty() ? "" : " (from " + origin + ")") +
                    " " + problem + "; expected " + setting.form.description;
    };
    for (const auto& setting : AllSettings) {
        auto found = values.find(setting.name);
        auto flag = std::find_if(flags.begin(), flags.end(), [&](const Settings::FlagValue& value) {
            return value.field == setting.field;
        });
        bool given = flag != flags.end();
        if (found == values.end() && !given) {
            if (std::find(needed.begin(), needed.end(), setting.field) != needed.end())
                report(setting, "", "is missing");
            continue;
        }
        bool wellFormed = true;
        if (found != values.end()) {
            if (auto problem = problemOf(setting, *found); !problem.empty()) {
                auto from = origins.find(setting.name);
                report(setting, from == origins.end() ? "" : from->second, problem);
                wellFormed = false;
            }
        }
        if (given) {
            if (auto problem = problemOf(setting, flag->value); !problem.empty()) {
                report(setting, flag->flag, problem);
                wellFormed = false;
            }
        }
        if (wellFormed)
            settings.*setting.field = given ? flag->value : found->get<std::string>();
    }
    if (!problems.empty())
        throw SettingsError("invalid settings" + (source.empty() ? std::string() : " in " + source) + ":" +
                            problems);
    return settings;
}

// The text of a settings file; throws SettingsError naming the file when it cannot be read, and
// why: only a regular file of at most RegularFile::MaxSize bytes is read, without waiting.
std::string readSettingsFile(const std::filesystem::path& file) {
    auto contents = RegularFile::read(file);
    if (auto* failure = std::get_if<RegularFile::Failure>(&contents))
        throw SettingsError("cannot read the settings file " + file.string() + ": " + failure->reason);
    return std::move(std::get<std::string>(contents));
}

std::mutex currentMutex;
std::shared_ptr<const Settings> currentSettings;

} // namespace

const std::vector<Settings::Field>& Settings::appNeeds() {
    static const std::vector<Field> needs = {
        &Settings::serverBaseURL,   &Settings::aesKey,
        &Settings::aesIV,           &Settings::ipaynowAppID,
        &Settings::analyticsAppKey, &Settings::bmobAppKey,
        &Settings::beeCloudAppID,   &Settings::beeCloudAppSecret,
        &Settings::faceppApiKey,    &Settings::faceppApiSecret,
        &Settings::faceppBaseURL,   &Settings::avatarBaseURL,
        &Settings::storePageURL,
    };
    return needs;
}

Settings Settings::fromJson(const nlohmann::json& values, const std::vector<Field>& needed) {
    if (!values.is_object())
        throw SettingsError("invalid settings: not a JSON object");
    return checked(values, needed, {}, {}, "");
}

Settings Settings::load(const std::filesystem::path& file, const std::vector<Field>& needed,
                        const std::vector<FlagValue>& flags) {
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
    return checked(values, needed, flags, origins, file.string());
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
