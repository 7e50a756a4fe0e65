/*
 * Keeps each preference store as one JSON object in memory, loaded from its file once and cached
 * by file stem until the data directory's generation changes. Every setter goes through setObject,
 * which changes the object and then saves the whole file. The getters read only the in-memory copy
 * and coerce what they find, so a hand-edited file gives default values rather than errors.
 */
#include "platform/foundation/NSUserDefaults.h"

#include "platform/foundation/DataDirectory.h"
#include "platform/foundation/JsonFile.h"

#include <algorithm>
#include <map>

namespace zembu {

namespace {

// Accepts only letters, digits, ".", "_" and "-", so a suite name never brings a "/" into the file
// name; "." and ".." on their own are refused.
bool isSuiteName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '_' || c == '-';
    });
}

} // namespace

NSUserDefaults::NSUserDefaults(std::filesystem::path file) : m_file(std::move(file)) {
    // Whatever the load gives that is not a JSON object (an array, a number, null) becomes an
    // empty object, so find and erase always work on an object.
    m_values = JsonFile::load(m_file);
    if (!m_values.is_object())
        m_values = nlohmann::json::object();
}

std::shared_ptr<NSUserDefaults> NSUserDefaults::named(const std::string& fileStem) {
    // One store per file for the life of the data directory; a new data directory reads afresh.
    static std::map<std::string, std::shared_ptr<NSUserDefaults>> stores;
    static std::uint64_t storesGeneration = 0;
    // When the data directory has moved on, every cached store is dropped and the next call
    // rereads from the new folder; stores already handed out keep writing to their old file.
    if (storesGeneration != DataDirectory::generation()) {
        stores.clear();
        storesGeneration = DataDirectory::generation();
    }
    auto& store = stores[fileStem];
    if (!store)
        store.reset(new NSUserDefaults(DataDirectory::path() / "defaults" / (fileStem + ".json")));
    return store;
}

std::shared_ptr<NSUserDefaults> NSUserDefaults::standardUserDefaults() {
    return named("standard");
}

std::shared_ptr<NSUserDefaults> NSUserDefaults::suiteNamed(const std::string& suiteName) {
    if (!isSuiteName(suiteName) || suiteName == "standard")
        return nullptr;
    // Suites sit beside the standard file under a "suite." prefix: "team" becomes
    // defaults/suite.team.json.
    return named("suite." + suiteName);
}

bool NSUserDefaults::boolForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (value.is_boolean())
        return value.get<bool>();
    // Any non-zero number counts as true: 0.5 gives true, 0 and 0.0 give false.
    if (value.is_number())
        return value.get<double>() != 0;
    return false;
}

std::int64_t NSUserDefaults::integerForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        // The file is outside input: a number beyond 64 bits would make the cast undefined.
        double number = value.get<double>();
        // Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2; the bounds are -2^63 inclusive
        // and 2^63 exclusive, so 1e19 gives 0.
        return number >= -9223372036854775808.0 && number < 9223372036854775808.0 ? std::int64_t(number) : 0;
    }
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    return 0;
}

std::optional<std::string> NSUserDefaults::stringForKey(const std::string& key) const {
    auto value = objectForKey(key);
    if (value.is_string())
        return value.get<std::string>();
    return std::nullopt;
}

nlohmann::json NSUserDefaults::objectForKey(const std::string& key) const {
    auto found = m_values.find(key);
    return found == m_values.end() ? nlohmann::json() : *found;
}

void NSUserDefaults::setBool(bool value, const std::string& key) {
    setObject(value, key);
}

void NSUserDefaults::setInteger(std::int64_t value, const std::string& key) {
    setObject(value, key);
}

void NSUserDefaults::setString(const std::string& value, const std::string& key) {
    setObject(value, key);
}

void NSUserDefaults::setObject(const nlohmann::json& value, const std::string& key) {
    // A null value erases the key rather than storing null. The save's result is dropped, so the
    // in-memory value changes even when writing the file fails.
    if (value.is_null())
        m_values.erase(key);
    else
        m_values[key] = value;
    synchronize();
}

void NSUserDefaults::removeObjectForKey(const std::string& key) {
    setObject(nullptr, key);
}

bool NSUserDefaults::synchronize() {
    return JsonFile::save(m_file, m_values);
}

} // namespace zembu
