#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>

namespace zembu {

// Whether saving keeps what the file held before, as "<name>.previous", for loading to fall back
// on when the file turns out damaged.
enum class JsonFileGenerations { LatestOnly, KeepPrevious };

// A JSON document kept in one file. Saving is atomic and durable (temporary file, flush and sync,
// rename, sync of the folder), so a crash of the process or of the machine leaves either the old
// or the new document, and a save that returned true survives both. Loading a damaged file (not JSON, or
// refused by the caller's check) sets it aside under "<name>.damaged-<time>" with a log line naming where, so
// the damaged file is never overwritten.
class JsonFile {
public:
    using Check = std::function<bool(const nlohmann::json&)>;

    // Null when the file is missing or was damaged. With `KeepPrevious`, a damaged file gives way
    // to the generation before it, checked the same way; a missing file does not (it was removed).
    static nlohmann::json load(const std::filesystem::path& file, const Check& isUsable = {},
                               JsonFileGenerations generations = JsonFileGenerations::LatestOnly);
    // False (with a log line) when the file could not be written; the old file is then intact,
    // unless only the sync of the folder failed: the new file is then in place, but may not
    // survive a crash of the machine.
    static bool save(const std::filesystem::path& file, const nlohmann::json& document,
                     JsonFileGenerations generations = JsonFileGenerations::LatestOnly);
    // Writes part of a damaged file's contents to a set-aside file of its own next to `file`,
    // before the caller saves `file` without it; false (with a log line) when that fails.
    static bool saveAside(const std::filesystem::path& file, const nlohmann::json& document);
    // "<name>.previous".
    static std::filesystem::path previousGeneration(const std::filesystem::path& file);

    // The check of a file that keeps one collection: an object with a member `key` of that type
    // (an array of entries, or an object of them by name).
    static Check holdsMember(std::string key, nlohmann::json::value_t type);
};

} // namespace zembu
