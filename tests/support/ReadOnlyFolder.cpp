#include "support/ReadOnlyFolder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace zembu::testing {

namespace {

void setImmutable(const std::filesystem::path& folder, bool immutable) {
    int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0)
        return;
    int flags = 0;
    if (::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0) {
        flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags);
    }
    ::close(descriptor);
}

} // namespace

ReadOnlyFolder::ReadOnlyFolder(std::filesystem::path folder)
    : m_folder(std::move(folder)), m_permissions(std::filesystem::status(m_folder).permissions()) {
    std::filesystem::permissions(m_folder,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::geteuid() == 0)
        setImmutable(m_folder, true);
}

ReadOnlyFolder::~ReadOnlyFolder() {
    if (::geteuid() == 0)
        setImmutable(m_folder, false);
    std::error_code ignored;
    std::filesystem::permissions(m_folder, m_permissions, ignored);
}

bool ReadOnlyFolder::holds() const {
    auto probe = m_folder / ".write-probe";
    int descriptor = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (descriptor < 0)
        return true;
    ::close(descriptor);
    ::unlink(probe.c_str());
    return false;
}

} // namespace zembu::testing
