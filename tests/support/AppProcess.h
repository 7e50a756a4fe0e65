#pragma once

#include "support/TemporaryFolder.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zembu::testing {

// What one run of the app printed and how it ended.
struct AppRun {
    int exitStatus = -1; // 128 + the signal when it was killed
    std::string output;  // standard output: `texts`, `dump`
    std::string errors;  // standard error: the log, failures
};

// The built app (build/zembu) run headless over a script, as a child process. Each run is a new
// process on the same data directory (a fresh one per AppProcess), the way a phone relaunches the
// app. The environment is the test's, plus `environment`; a run that takes longer than a minute
// is killed.
class AppProcess {
public:
    AppProcess() = default;
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    // Runs `zembu --headless --data-dir <dataFolder> flags... --script <script>`.
    AppRun run(const std::string& script, const std::vector<std::string>& flags = {}) const;
    // The same, but once `done` holds (asked every few milliseconds while the app runs) the app is
    // stopped as `quit` stops it (SIGTERM), ending the wait under way: a script that ends in a long
    // `wait` lasts only until what the test waits for outside the app (a request the server has
    // seen, a file written) has happened. The caller checks `done` again to tell this from a
    // script that ended first.
    AppRun runUntil(const std::string& script, const std::function<bool()>& done,
                    const std::vector<std::string>& flags = {}) const;

    const std::filesystem::path& dataFolder() const { return m_dataFolder; }
    // Where the script's relative file names (`shot home.png`) land: the run's working folder.
    const std::filesystem::path& workFolder() const { return m_folder.path(); }

    std::map<std::string, std::string> environment;

private:
    TemporaryFolder m_folder;
    std::filesystem::path m_dataFolder = m_folder.path() / "data";
};

} // namespace zembu::testing
