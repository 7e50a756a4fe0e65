/*
 * Reads a whole file through one descriptor. It opens the file without blocking, checks its kind
 * and size with fstat, and then reads in 64 KB chunks until end of file. Each errno and each
 * refusal becomes a Fault with a short reason.
 */
#include "platform/foundation/RegularFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zembu {

namespace {

using Failure = RegularFile::Failure;
using Fault = RegularFile::Fault;

Failure tooLarge() {
    return {Fault::TooLarge,
            "it is larger than " + std::to_string(RegularFile::MaxSize / (1024 * 1024)) + " MB"};
}

Failure systemFailure(int error) {
    // ENOTDIR also counts as missing, because some part of the path is a file rather than a
    // folder.
    if (error == ENOENT || error == ENOTDIR)
        return {Fault::Missing, std::strerror(error)};
    return {Fault::Unreadable, std::strerror(error)};
}

std::variant<std::string, Failure> readOpen(int descriptor) {
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return systemFailure(errno);
    if (S_ISDIR(status.st_mode))
        return Failure{Fault::Folder, "it is a folder"};
    if (!S_ISREG(status.st_mode))
        return Failure{Fault::NotRegular, "it is not a regular file"};
    if (std::size_t(status.st_size) > RegularFile::MaxSize)
        return tooLarge();
    std::string text;
    text.reserve(std::size_t(status.st_size));
    char buffer[64 * 1024];
    for (;;) {
        auto count = ::read(descriptor, buffer, sizeof buffer);
        // A read cut short by a signal is retried, not reported.
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return systemFailure(errno);
        if (count == 0)
            return text;
        // Checked for each chunk as well, since the size from fstat may be out of date by the time
        // the file is read.
        if (text.size() + std::size_t(count) > RegularFile::MaxSize)
            return tooLarge();
        text.append(buffer, std::size_t(count));
    }
}

} // namespace

std::variant<std::string, RegularFile::Failure> RegularFile::read(const std::filesystem::path& file) {
    int descriptor = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return systemFailure(errno);
    auto contents = readOpen(descriptor);
    ::close(descriptor);
    return contents;
}

} // namespace zembu
