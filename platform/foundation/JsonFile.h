#pragma once

#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace zembu {

// Whether saving keeps what the file held before, as "<name>.previous", for loading to fall back
// on when the file turns out damaged.
enum class JsonFileGenerations { LatestOnly, KeepPrevious };

// A JSON document kept in one file. Saving is atomic and durable (temporary file, flush and sync,
// rename, sync of the folder), so a crash of the process or of the machine leaves either the old
// or the new document, and a save that returned true survives both.
//
// Loading never waits and never reads without end: only a regular file of at most
// RegularFile::MaxSize bytes is read, and it is read as ShallowJson takes it, in time in
// proportion to its size, never building anything nested deeper than ShallowJson::MaxDepth. What
// is damaged is set aside as the bytes it was, under "<name>.damaged-<time>", with a log line
// naming where, and never rebuilt: a damaged file (not a regular file, past the size limit, not
// JSON, nested too deep, a member of the document named twice, or refused by the caller's check)
// by renaming it, unread when it is not a regular file or too large, so that it is never
// overwritten; damaged entries of a collection by a copy of the file as read, made once however
// often the same bytes are read.
class JsonFile {
public:
    using Check = std::function<bool(const nlohmann::json&)>;

    // The form of a file that keeps one collection: an object whose member `key` holds the
    // entries, as an array (`type` array) or as an object of them by name (`type` object).
    struct Collection {
        std::string key;
        nlohmann::json::value_t type = nlohmann::json::value_t::array;
        Check isEntry = {};  // an entry it refuses is damaged, as is one nested too deep or with a
                             // member named twice
        Check isUsable = {}; // what else the whole document must be
    };

    // Null when the file is missing or was damaged. With `KeepPrevious`, a damaged file gives way
    // to the generation before it, checked the same way; a missing file does not (it was removed).
    static nlohmann::json load(const std::filesystem::path& file, const Check& isUsable = {},
                               JsonFileGenerations generations = JsonFileGenerations::LatestOnly);
    // `load` for a file that keeps one collection, where a damaged entry does not take the others
    // with it: the document comes without the damaged entries, and the file as read is set aside,
    // then saved without them. Should the copy fail, the file keeps them: it is not saved again
    // until a later save has set the copy aside.
    static nlohmann::json loadCollection(const std::filesystem::path& file, const Collection& collection,
                                         JsonFileGenerations generations = JsonFileGenerations::LatestOnly);
    // False (with a log line) when the file could not be written; the old file is then intact,
    // unless only the sync of the folder failed: the new file is then in place, but may not
    // survive a crash of the machine. A document with a text that is not UTF-8, or past the size
    // limit (it would not be read back), is not written.
    static bool save(const std::filesystem::path& file, const nlohmann::json& document,
                     JsonFileGenerations generations = JsonFileGenerations::LatestOnly);
    // Renames a damaged file aside as "<name>.damaged-<time>", so that it is never overwritten, with
    // a log line naming it, `damage` (why it is damaged) and where it went.
    static void setAside(const std::filesystem::path& file, const std::string& damage);
    // "<name>.previous".
    static std::filesystem::path previousGeneration(const std::filesystem::path& file);

    // The check of a file that keeps one collection: an object with a member `key` of that type
    // (an array of entries, or an object of them by name).
    static Check holdsMember(std::string key, nlohmann::json::value_t type);
};

} // namespace zembu
