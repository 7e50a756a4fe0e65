#pragma once

#include "support/ImmutableFile.h"

#include <filesystem>
#include <optional>

namespace zembu::testing {

// Makes a folder read-only for the life of the object: nothing can be created, renamed or
// removed in it. Permissions do not stop root, so the folder is also marked immutable where the
// file system and the process's rights allow it; `holds()` says whether the folder really is
// read-only, so that a test can skip where it cannot be made so.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool holds() const;

private:
    std::filesystem::path m_folder;
    std::filesystem::perms m_permissions;
    std::optional<ImmutableFile> m_immutable; // for root, whom permissions do not stop
};

} // namespace zembu::testing
