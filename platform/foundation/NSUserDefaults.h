#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zembu {

// A preference store: the standard defaults or a named suite. Each store is one JSON file in the
// data directory's "defaults" folder, written atomically on every change. Main thread only.
class NSUserDefaults {
public:
    static std::shared_ptr<NSUserDefaults> standardUserDefaults();
    // Null for a name that cannot name a suite (empty, or other than letters, digits, ".", "_", "-").
    static std::shared_ptr<NSUserDefaults> suiteNamed(const std::string& suiteName);

    bool boolForKey(const std::string& key) const;              // false when missing or not a boolean/number
    std::int64_t integerForKey(const std::string& key) const;   // 0 when missing or not a number
    std::optional<std::string> stringForKey(const std::string& key) const; // absent unless a text
    nlohmann::json objectForKey(const std::string& key) const;  // null when missing

    void setBool(bool value, const std::string& key);
    void setInteger(std::int64_t value, const std::string& key);
    void setString(const std::string& value, const std::string& key);
    void setObject(const nlohmann::json& value, const std::string& key); // null removes the key
    void removeObjectForKey(const std::string& key);
    // Writes happen on every change; kept for callers that ask.
    bool synchronize();

    const std::filesystem::path& file() const { return m_file; }

private:
    explicit NSUserDefaults(std::filesystem::path file);
    static std::shared_ptr<NSUserDefaults> named(const std::string& fileStem);

    std::filesystem::path m_file;
    nlohmann::json m_values;
};

} // namespace zembu
