/*
 * Makes a folder read-only for the object's lifetime and restores it afterwards. The constructor
 * records the folder's permissions, drops them to owner read and search, and then adds the
 * immutable mark. The destructor undoes these steps in reverse order. `holds` tests the result by
 * trying to create a file.
 */
#include "support/ReadOnlyFolder.h"

#include <fcntl.h>
#include <unistd.h>

namespace zembu::testing {

ReadOnlyFolder::ReadOnlyFolder(std::filesystem::path folder)
    : m_folder(std::move(folder)), m_permissions(std::filesystem::status(m_folder).permissions()) {
    std::filesystem::permissions(m_folder,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    m_immutable.emplace(m_folder);
}

ReadOnlyFolder::~ReadOnlyFolder() {
    // The mark is lifted before the permissions are put back, which reverses the constructor's
    // order.
    m_immutable.reset();
    std::error_code ignored;
    std::filesystem::permissions(m_folder, m_permissions, ignored);
}

bool ReadOnlyFolder::holds() const {
    auto probe = m_folder / ".write-probe";
    // O_EXCL makes the probe fail rather than reuse a file that is already there. Any failure to
    // create it counts as the folder holding.
    int descriptor = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (descriptor < 0)
        return true;
    ::close(descriptor);
    ::unlink(probe.c_str());
    return false;
}

} // namespace zembu::testing
