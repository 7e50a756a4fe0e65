#pragma once

#include "support/FilesUnder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zembu::testing {

// What the files set aside from `file` ("<name>.damaged-<time>", next to it) hold, in the order of
// their names.
inline std::vector<std::string> setAsideCopies(const std::filesystem::path& file) {
    std::vector<std::string> copies;
    auto prefix = file.filename().string() + ".damaged-";
    for (const auto& [name, bytes] : filesUnder(file.parent_path()))
        if (name.starts_with(prefix))
            copies.push_back(bytes);
    return copies;
}

} // namespace zembu::testing
