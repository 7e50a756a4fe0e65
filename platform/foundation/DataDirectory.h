#pragma once

#include <cstdint>
#include <filesystem>

namespace zembu {

// The folder that holds everything the phone would keep across launches: user defaults, badge
// and pending local notifications, the sandbox store's unfinished transactions, the advertising
// identifier. Chosen, in order: `set` (the `--data-dir` flag, tests), `ZEMBU_DATA_DIR`,
// `$XDG_DATA_HOME/zembu`, `~/.local/share/zembu`. Created on first use.
class DataDirectory {
public:
    static std::filesystem::path path();
    static void set(const std::filesystem::path& folder);
    // Bumped by every `set`, so that caches of files in the old folder know to read again.
    static std::uint64_t generation();
};

} // namespace zembu
