#include "platform/foundation/JsonFile.h"

#include "platform/foundation/Logger.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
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

void setAside(const std::filesystem::path& file) {
    auto aside = setAsideName(file);
    std::error_code error;
    std::filesystem::rename(file, aside, error);
    if (error)
        platformLog.error("damaged file " + file.string() + " could not be set aside: " + error.message());
    else
        platformLog.error("damaged file " + file.string() + " set aside as " + aside.string());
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

} // namespace

nlohmann::json JsonFile::load(const std::filesystem::path& file, const Check& isUsable,
                              JsonFileGenerations generations) {
    std::ifstream input(file, std::ios::binary);
    if (!input)
        return nullptr;
    std::stringstream contents;
    contents << input.rdbuf();
    input.close();

    auto document = nlohmann::json::parse(contents.str(), nullptr, /*allow_exceptions=*/false);
    if (!document.is_discarded() && (!isUsable || isUsable(document)))
        return document;

    setAside(file);
    if (generations == JsonFileGenerations::LatestOnly)
        return nullptr;
    auto previous = load(previousGeneration(file), isUsable);
    if (!previous.is_null())
        platformLog.warning("read " + previousGeneration(file).string() +
                            ", the generation before the damaged " + file.string());
    return previous;
}

bool JsonFile::save(const std::filesystem::path& file, const nlohmann::json& document,
                    JsonFileGenerations generations) {
    std::error_code error;
    // A folder made here ("orders/") must survive a crash of the machine as well as its file.
    if (std::filesystem::create_directories(file.parent_path(), error))
        syncFolder(file.parent_path().parent_path());
    auto temporary = temporaryName(file);
    auto failure = writeFlushed(temporary, document.dump(2));
    bool keepsPrevious = generations == JsonFileGenerations::KeepPrevious;
    bool hadFile = keepsPrevious && std::filesystem::exists(file, error);
    if (!failure) {
        if (hadFile)
            linkPrevious(file);
        std::filesystem::rename(temporary, file, error);
        if (error)
            failure = error.message();
        else
            failure = syncFolder(file.parent_path());
    }
    if (failure) {
        std::filesystem::remove(temporary, error);
        platformLog.error("could not write " + file.string() + ": " + *failure);
        return false;
    }
    // With no file before, an older previous generation comes before nothing any more (the file
    // was removed, or set aside as damaged and then written afresh).
    if (keepsPrevious && !hadFile)
        std::filesystem::remove(previousGeneration(file), error);
    return true;
}

bool JsonFile::saveAside(const std::filesystem::path& file, const nlohmann::json& document) {
    auto aside = setAsideName(file);
    if (!save(aside, document)) {
        platformLog.error("a damaged part of " + file.string() + " could not be set aside");
        return false;
    }
    platformLog.error("a damaged part of " + file.string() + " set aside as " + aside.string());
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

std::filesystem::path JsonFile::previousGeneration(const std::filesystem::path& file) {
    auto previous = file;
    previous += ".previous";
    return previous;
}

} // namespace zembu
