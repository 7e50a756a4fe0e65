#include "platform/foundation/DataDirectory.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace zembu {

namespace {

std::mutex directoryMutex;
std::filesystem::path chosenFolder;
std::atomic<std::uint64_t> currentGeneration{1};
// The open folder whose lock makes this process its owner; kept open, so that the lock lasts as
// long as the process.
int claimedFolder = -1;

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

std::error_code DataDirectory::claim() {
    auto folder = path();
    std::lock_guard lock(directoryMutex);
    if (claimedFolder >= 0) {
        ::close(claimedFolder);
        claimedFolder = -1;
    }
    // The lock is on the folder itself, not on a file in it: a folder that is read-only, or whose
    // files are, can still be owned.
    int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return {errno, std::generic_category()};
    while (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        std::error_code error(errno, std::generic_category());
        ::close(descriptor);
        if (error == std::errc::operation_would_block)
            return std::make_error_code(std::errc::device_or_resource_busy);
        return error;
    }
    claimedFolder = descriptor;
    return {};
}

std::uint64_t DataDirectory::generation() {
    return currentGeneration.load();
}

} // namespace zembu
