/*
 * Sets or clears a path's immutable flag through ioctl, for a guard that sets it when built and
 * clears it when destroyed.
 */
#include "support/ImmutableFile.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zembu::testing {

namespace {

bool setImmutable(const std::filesystem::path& file, bool immutable) {
    int descriptor = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    int flags = 0;
    // The current flags are read first, so only the immutable bit changes.
    bool set = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0;
    if (set) {
        flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        set = ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(descriptor);
    return set;
}

} // namespace

ImmutableFile::ImmutableFile(std::filesystem::path file) : m_file(std::move(file)) {
    // This is only tried as root; otherwise `m_holds` stays false and the destructor does nothing.
    m_holds = ::geteuid() == 0 && setImmutable(m_file, true);
}

ImmutableFile::~ImmutableFile() {
    if (m_holds)
        setImmutable(m_file, false);
}

} // namespace zembu::testing
