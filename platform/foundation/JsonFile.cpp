#include "platform/foundation/JsonFile.h"

#include "platform/foundation/Logger.h"
#include "platform/json/ShallowJson.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <unistd.h>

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

// Sets aside the copy that saving `file` waits for, if any; false while it cannot be.
bool setAsideWaitingCopy(const std::filesystem::path& file) {
    auto& waiting = waitingCopies();
    std::lock_guard lock(waiting.mutex);
    auto found = waiting.byFile.find(file);
    if (found == waiting.byFile.end())
        return true;
    const auto& copy = found->second;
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

std::optional<std::string> readBytes(const std::filesystem::path& file) {
    std::ifstream input(file, std::ios::binary);
    if (!input)
        return std::nullopt;
    std::stringstream contents;
    contents << input.rdbuf();
    return contents.str();
}

Reading readWhole(const std::filesystem::path& file, const JsonFile::Check& isUsable) {
    Reading reading;
    auto bytes = readBytes(file);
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

// Parses `text` without ever building what lies deeper than ShallowJson::MaxDepth: an entry of the
// member `key` that holds such a part is left out whole, and so is any other member of the
// document that holds one. `leftOut` counts them.
nlohmann::json parseShallowParts(const std::string& text, const std::string& key, std::size_t& leftOut) {
    using Event = nlohmann::json::parse_event_t;
    std::string member;   // the member of the document being read
    bool tooDeep = false; // a part too deep has been passed over since the last left out
    auto shallowOnly = [&](int depth, Event event, nlohmann::json& parsed) {
        switch (event) {
        case Event::key:
            if (depth == 1)
                member = parsed.get<std::string>();
            return true;
        case Event::object_start:
        case Event::array_start:
            // `depth` containers hold this one.
            if (depth < ShallowJson::MaxDepth)
                return true;
            tooDeep = true;
            return false;
        case Event::object_end:
        case Event::array_end:
            if (tooDeep && (depth == 1 || (depth == 2 && member == key))) {
                tooDeep = false;
                ++leftOut;
                return false;
            }
            return true;
        case Event::value:
            return true;
        }
        return true;
    };
    return nlohmann::json::parse(text, shallowOnly, /*allow_exceptions=*/false);
}

// What the parser leaves in an object in place of an array it left out: a value that is no JSON.
void eraseLeftOut(nlohmann::json& container) {
    if (!container.is_object())
        return;
    for (auto item = container.begin(); item != container.end();)
        item = item->is_discarded() ? container.erase(item) : std::next(item);
}

Reading readCollection(const std::filesystem::path& file, const JsonFile::Collection& collection) {
    Reading reading;
    auto bytes = readBytes(file);
    if (!bytes)
        return reading;
    std::size_t damaged = 0;
    auto document = parseShallowParts(*bytes, collection.key, damaged);
    if (document.is_discarded()) {
        reading.damage = "not JSON";
        return reading;
    }
    eraseLeftOut(document);
    if (!JsonFile::holdsMember(collection.key, collection.type)(document) ||
        (collection.isUsable && !collection.isUsable(document))) {
        reading.damage = NotOfItsForm;
        return reading;
    }
    auto& entries = document[collection.key];
    eraseLeftOut(entries);
    for (auto entry = entries.begin(); entry != entries.end();) {
        if (!collection.isEntry || collection.isEntry(*entry)) {
            ++entry;
        } else {
            entry = entries.erase(entry);
            ++damaged;
        }
    }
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
                          " (nested too deep, or not of their form) left out");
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
    auto failure = writeDurably(file, document.dump(2), [&] {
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
