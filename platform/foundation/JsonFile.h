#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>

namespace zembu {

// A JSON document kept in one file. Saving is atomic (temporary file, flush, rename), so a crash
// leaves either the old or the new document. Loading a damaged file sets it aside under
// "<name>.damaged-<time>" with a log line and gives null, so the caller starts empty and the
// damaged file is never overwritten.
class JsonFile {
public:
    // Null when the file is missing or was damaged.
    static nlohmann::json load(const std::filesystem::path& file);
    // False (with a log line) when the file could not be written; the old file is then intact.
    static bool save(const std::filesystem::path& file, const nlohmann::json& document);
};

} // namespace zembu
