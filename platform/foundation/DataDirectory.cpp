#include "platform/foundation/DataDirectory.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace zembu {

namespace {

std::mutex directoryMutex;
std::filesystem::path chosenFolder;
std::atomic<std::uint64_t> currentGeneration{1};

std::filesystem::path defaultFolder() {
    if (const char* fromEnvironment = std::getenv("ZEMBU_DATA_DIR"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "zembu";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "zembu";
    return std::filesystem::temp_directory_path() / "zembu";
}

} // namespace

std::filesystem::path DataDirectory::path() {
    std::lock_guard lock(directoryMutex);
    if (chosenFolder.empty())
        chosenFolder = defaultFolder();
    std::error_code ignored;
    std::filesystem::create_directories(chosenFolder, ignored);
    return chosenFolder;
}

void DataDirectory::set(const std::filesystem::path& folder) {
    std::lock_guard lock(directoryMutex);
    chosenFolder = folder;
    ++currentGeneration;
}

std::uint64_t DataDirectory::generation() {
    return currentGeneration.load();
}

} // namespace zembu
