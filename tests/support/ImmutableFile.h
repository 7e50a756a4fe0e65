#pragma once

#include <filesystem>

namespace zembu::testing {

// Marks a file or folder immutable for the life of the object, where the file system and the
// process's rights (root) allow it: it can then be neither written, renamed, removed nor replaced,
// and a folder takes no new files. `holds()` says whether it really is so, so that a test can skip
// where it cannot be made so.
class ImmutableFile {
public:
    explicit ImmutableFile(std::filesystem::path file);
    ~ImmutableFile();
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;

    bool holds() const { return m_holds; }

private:
    std::filesystem::path m_file;
    bool m_holds = false;
};

} // namespace zembu::testing
