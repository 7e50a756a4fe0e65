#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>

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
    // Makes this process the folder's one owner until it ends: each process reads its files once
    // and rewrites them whole, so two on one folder would write over each other's orders. The
    // kernel frees the claim when the process ends, however it ends. Empty when the folder is now
    // this process's; `std::errc::device_or_resource_busy` when another process holds it; else
    // why the folder cannot be opened. A later claim gives up the earlier one.
    static std::error_code claim();
};

} // namespace zembu
