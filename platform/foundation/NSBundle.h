#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zembu {

// The app's bundle: its resources folder and its information dictionary ("Info.json" there).
class NSBundle {
public:
    static const NSBundle& mainBundle();

    const std::filesystem::path& resourcePath() const { return m_resourcePath; }
    // An empty object when "Info.json" is missing or unreadable (reported in the log once).
    const nlohmann::json& infoDictionary() const { return m_info; }
    // Absent unless the entry is a text.
    std::optional<std::string> objectForInfoDictionaryKey(const std::string& key) const;

private:
    explicit NSBundle(std::filesystem::path resourcePath);

    std::filesystem::path m_resourcePath;
    nlohmann::json m_info;
};

} // namespace zembu
