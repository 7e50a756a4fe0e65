#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zembu::testing {

// What the files set aside from `file` ("<name>.damaged-<time>", next to it) hold, in no order.
inline std::vector<std::string> setAsideCopies(const std::filesystem::path& file) {
    std::vector<std::string> copies;
    auto prefix = file.filename().string() + ".damaged-";
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        if (!entry.path().filename().string().starts_with(prefix))
            continue;
        std::ifstream input(entry.path(), std::ios::binary);
        std::stringstream contents;
        contents << input.rdbuf();
        copies.push_back(contents.str());
    }
    return copies;
}

} // namespace zembu::testing
