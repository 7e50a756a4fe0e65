#include "platform/foundation/JsonFile.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/RegularFile.h"
#include "platform/json/JsonText.h"
#include "platform/json/ShallowJson.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <unistd.h>
#include <variant>

namespace zembu {

namespace {

std::filesystem::path setAsideName(const std::filesystem::path& file) {
    auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    auto candidate = file;
    candidate += ".damaged-" + std::to_string(stamp);
    for (int suffix = 1; std::filesystem::exists(candidate); ++suffix) {
        candidate = file;
        candidate += ".damaged-" + std::to_string(stamp) + "-" + std::to_string(suffix);
    }
    return candidate;
}

std::filesystem::path temporaryName(const std::filesystem::path& file) {
    auto temporary = file;
    temporary += ".tmp-" + std::to_string(::getpid());
    return temporary;
}

// Links what `file` holds now as its previous generation, through a temporary link so that the
// previous generation is always whole.
void linkPrevious(const std::filesystem::path& file) {
    auto link = temporaryName(JsonFile::previousGeneration(file));
    std::error_code error;
    std::filesystem::remove(link, error);
    std::filesystem::create_hard_link(file, link, error);
    if (!error)
        std::filesystem::rename(link, JsonFile::previousGeneration(file), error);
    if (error) {
        platformLog.warning("could not keep the previous generation of " + file.string() + ": " +
                            error.message());
        std::filesystem::remove(link, error);
    }
}

// Writes and flushes `text`; the reason when that fails.
std::optional<std::string> writeFlushed(const std::filesystem::path& file, const std::string& text) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out)
        return std::string(std::strerror(errno));
    std::optional<std::string> failure;
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0 ||
        ::fsync(::fileno(out)) != 0)
        failure = std::strerror(errno);
    if (std::fclose(out) != 0 && !failure)
        failure = std::strerror(errno);
    return failure;
}

// Makes a rename in `folder` survive a crash of the machine; the reason when that fails.
std::optional<std::string> syncFolder(const std::filesystem::path& folder) {
    int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return std::string(std::strerror(errno));
    std::optional<std::string> failure;
    if (::fsync(descriptor) != 0)
        failure = std::strerror(errno);
    ::close(descriptor);
    return failure;
}

// Writes `text` as `file` through a temporary file: flushed and synced, renamed, the folder synced.
// `beforeRename` runs once the temporary file is whole. The reason when that fails.
std::optional<std::string> writeDurably(const std::filesystem::path& file, const std::string& text,
                                        const std::function<void()>& beforeRename = {}) {
    auto temporary = temporaryName(file);
    auto failure = writeFlushed(temporary, text);
    if (!failure) {
        if (beforeRename)
            beforeRename();
        std::error_code error;
        std::filesystem::rename(temporary, file, error);
        failure = error ? std::optional(error.message()) : syncFolder(file.parent_path());
    }
    if (failure) {
        std::error_code error;
        std::filesystem::remove(temporary, error);
    }
    return failure;
}

// A file as read, with damaged entries left out of what it gave, to be set aside before the file
// it was read for is saved without them.
struct CopyAside {
    std::filesystem::path source; // that file, or its previous generation
    std::string bytes;
};

// The copies not set aside yet, by the file whose saving waits for them.
struct WaitingCopies {
    std::mutex mutex;
    std::map<std::filesystem::path, CopyAside> byFile;
};

WaitingCopies& waitingCopies() {
    static WaitingCopies waiting;
    return waiting;
}

// A copy set aside from `source` before that holds `bytes`, if any: a file whose damaged entries
// are read again at every launch (it could not be written without them) is copied aside once.
std::optional<std::filesystem::path> earlierCopy(const std::filesystem::path& source,
                                                 const std::string& bytes) {
    auto prefix = source.filename().string() + ".damaged-";
    std::error_code error;
    for (std::filesystem::directory_iterator each(source.parent_path(), error), end; !error && each != end;
         each.increment(error)) {
        std::error_code unreadable;
        if (!each->path().filename().string().starts_with(prefix) || !each->is_regular_file(unreadable) ||
            each->file_size(unreadable) != bytes.size() || unreadable)
            continue;
        auto contents = RegularFile::read(each->path());
        if (auto* text = std::get_if<std::string>(&contents); text && *text == bytes)
            return each->path();
    }
    return std::nullopt;
}

// Sets aside the copy that saving `file` waits for, if any; false while it cannot be.
bool setAsideWaitingCopy(const std::filesystem::path& file) {
    auto& waiting = waitingCopies();
    std::lock_guard lock(waiting.mutex);
    auto found = waiting.byFile.find(file);
    if (found == waiting.byFile.end())
        return true;
    const auto& copy = found->second;
    if (auto earlier = earlierCopy(copy.source, copy.bytes)) {
        platformLog.error(copy.source.string() + ", with damaged entries, was set aside before as " +
                          earlier->string());
        waiting.byFile.erase(found);
        return true;
    }
    auto aside = setAsideName(copy.source);
    if (auto failure = writeDurably(aside, copy.bytes)) {
        platformLog.error(copy.source.string() + ", with damaged entries, could not be set aside (" +
                          *failure + "); " + file.string() + " keeps them until it is");
        return false;
    }
    platformLog.error(copy.source.string() + ", with damaged entries, set aside as " + aside.string());
    waiting.byFile.erase(found);
    return true;
}

constexpr const char* NotOfItsForm = "not of the form expected";

// What one reading of a file gave.
struct Reading {
    nlohmann::json document;           // null when the file is missing or damaged
    std::optional<std::string> damage; // why the file is damaged as a whole
    std::size_t damagedEntries = 0;
    std::string bytes; // as read, when some entries are damaged
};

// The file's bytes; none when it is missing, or damaged without being read (not a regular file,
// past the size limit, or unreadable), which `reading.damage` then says.
std::optional<std::string> readBytes(const std::filesystem::path& file, Reading& reading) {
    auto contents = RegularFile::read(file);
    if (auto* text = std::get_if<std::string>(&contents))
        return std::move(*text);
    const auto& failure = std::get<RegularFile::Failure>(contents);
    if (failure.fault != RegularFile::Fault::Missing)
        reading.damage = failure.reason;
    return std::nullopt;
}

Reading readWhole(const std::filesystem::path& file, const JsonFile::Check& isUsable) {
    Reading reading;
    auto bytes = readBytes(file, reading);
    if (!bytes)
        return reading;
    auto parsed = ShallowJson::parse(*bytes);
    if (auto* refusal = std::get_if<ShallowJson::Refusal>(&parsed))
        reading.damage = refusal->reason;
    else if (isUsable && !isUsable(std::get<nlohmann::json>(parsed)))
        reading.damage = NotOfItsForm;
    else
        reading.document = std::move(std::get<nlohmann::json>(parsed));
    return reading;
}

// Takes the entries that `isEntry` refuses out of the collection `entries`, in one pass; how many.
std::size_t eraseRefused(nlohmann::json& entries, const JsonFile::Check& isEntry) {
    if (!isEntry)
        return 0;
    if (entries.is_array())
        return std::erase_if(entries.get_ref<nlohmann::json::array_t&>(),
                             [&](const nlohmann::json& entry) { return !isEntry(entry); });
    return std::erase_if(entries.get_ref<nlohmann::json::object_t&>(),
                         [&](const auto& named) { return !isEntry(named.second); });
}

Reading readCollection(const std::filesystem::path& file, const JsonFile::Collection& collection) {
    Reading reading;
    auto bytes = readBytes(file, reading);
    if (!bytes)
        return reading;
    auto parsed = ShallowJson::parseParts(*bytes, collection.key);
    if (auto* refusal = std::get_if<ShallowJson::Refusal>(&parsed)) {
        reading.damage = refusal->reason;
        return reading;
    }
    auto& [document, leftOut] = std::get<ShallowJson::Parts>(parsed);
    if (!JsonFile::holdsMember(collection.key, collection.type)(document) ||
        (collection.isUsable && !collection.isUsable(document))) {
        reading.damage = NotOfItsForm;
        return reading;
    }
    auto damaged = leftOut + eraseRefused(document[collection.key], collection.isEntry);
    reading.document = std::move(document);
    reading.damagedEntries = damaged;
    if (damaged > 0)
        reading.bytes = std::move(*bytes);
    return reading;
}

// Reads `file` with `read`. A damaged file is set aside and, with `KeepPrevious`, gives way to the
// generation before it, read the same way. The reading, and the file it came from.
std::pair<Reading, std::filesystem::path>
readGenerations(const std::filesystem::path& file,
                const std::function<Reading(const std::filesystem::path&)>& read,
                JsonFileGenerations generations) {
    auto reading = read(file);
    if (!reading.damage)
        return {std::move(reading), file};
    JsonFile::setAside(file, *reading.damage);
    if (generations == JsonFileGenerations::LatestOnly)
        return {Reading{}, file};
    auto previous = JsonFile::previousGeneration(file);
    reading = read(previous);
    if (reading.damage) {
        JsonFile::setAside(previous, *reading.damage);
        return {Reading{}, previous};
    }
    if (!reading.document.is_null())
        platformLog.warning("read " + previous.string() + ", the generation before the damaged " +
                            file.string());
    return {std::move(reading), previous};
}

} // namespace

nlohmann::json JsonFile::load(const std::filesystem::path& file, const Check& isUsable,
                              JsonFileGenerations generations) {
    auto read = [&](const std::filesystem::path& each) { return readWhole(each, isUsable); };
    return std::move(readGenerations(file, read, generations).first.document);
}

nlohmann::json JsonFile::loadCollection(const std::filesystem::path& file, const Collection& collection,
                                        JsonFileGenerations generations) {
    auto read = [&](const std::filesystem::path& each) { return readCollection(each, collection); };
    auto [reading, source] = readGenerations(file, read, generations);
    if (reading.damagedEntries > 0) {
        platformLog.error(std::to_string(reading.damagedEntries) + " damaged entries of " + source.string() +
                          " (nested too deep, a member named twice, or not of their form) left out");
        {
            auto& waiting = waitingCopies();
            std::lock_guard lock(waiting.mutex);
            waiting.byFile[file] = {source, std::move(reading.bytes)};
        }
        // Sets the copy aside first; read again, the file would give the same damaged entries.
        save(file, reading.document, generations);
    }
    return std::move(reading.document);
}

bool JsonFile::save(const std::filesystem::path& file, const nlohmann::json& document,
                    JsonFileGenerations generations) {
    auto text = JsonText::of(document, 2);
    if (!text) {
        platformLog.error("could not write " + file.string() + ": it holds text that is not UTF-8");
        return false;
    }
    if (text->size() > RegularFile::MaxSize) {
        platformLog.error("could not write " + file.string() + ": it would be larger than " +
                          std::to_string(RegularFile::MaxSize / (1024 * 1024)) +
                          " MB, which is not read back");
        return false;
    }
    if (!setAsideWaitingCopy(file)) {
        platformLog.error("could not write " + file.string() +
                          ": it would lose damaged entries not set aside");
        return false;
    }
    std::error_code error;
    // A folder made here ("orders/") must survive a crash of the machine as well as its file.
    if (std::filesystem::create_directories(file.parent_path(), error))
        syncFolder(file.parent_path().parent_path());
    bool keepsPrevious = generations == JsonFileGenerations::KeepPrevious;
    bool hadFile = keepsPrevious && std::filesystem::exists(file, error);
    auto failure = writeDurably(file, *text, [&] {
        if (hadFile)
            linkPrevious(file);
    });
    if (failure) {
        platformLog.error("could not write " + file.string() + ": " + *failure);
        return false;
    }
    // With no file before, an older previous generation comes before nothing any more (the file
    // was removed, or set aside as damaged and then written afresh).
    if (keepsPrevious && !hadFile)
        std::filesystem::remove(previousGeneration(file), error);
    return true;
}

JsonFile::Check JsonFile::holdsMember(std::string key, nlohmann::json::value_t type) {
    return [key = std::move(key), type](const nlohmann::json& document) {
        if (!document.is_object())
            return false;
        auto member = document.find(key);
        return member != document.end() && member->type() == type;
    };
}

void JsonFile::setAside(const std::filesystem::path& file, const std::string& damage) {
    auto aside = setAsideName(file);
    std::error_code error;
    std::filesystem::rename(file, aside, error);
    if (error)
        platformLog.error("damaged file " + file.string() + " (" + damage +
                          ") could not be set aside: " + error.message());
    else
        platformLog.error("damaged file " + file.string() + " (" + damage + ") set aside as " +
                          aside.string());
}

std::filesystem::path JsonFile::previousGeneration(const std::filesystem::path& file) {
    auto previous = file;
    previous += ".previous";
    return previous;
}

} // namespace zembu
