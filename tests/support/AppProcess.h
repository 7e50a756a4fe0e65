#pragma once

#include "support/TemporaryFolder.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zembu::testing {

// What one run of the app printed and how it ended.
struct AppRun {
    int exitStatus = -1; // 128 + the signal when it was killed
    std::string output;  // standard output: `texts`, `dump`
    std::string errors;  // standard error: the log, failures
};

// The built app (build/zembu) run headless over a script, as a child process. Each run is a new
// process on the same data directory (a fresh one per AppProcess unless given), the way a phone
// relaunches the app; the app refuses a data directory that another of its processes holds, so
// runs at the same time need AppProcesses of their own. The environment is the test's, plus
// `environment`; a run that takes longer than a minute is killed.
class AppProcess {
public:
    AppProcess() = default;
    // Runs on `dataFolder` (another AppProcess's, say) in place of a fresh one.
    explicit AppProcess(std::filesystem::path dataFolder) : m_dataFolder(std::move(dataFolder)) {}
    AppProcess(const AppProcess&) = delete;
    AppProcess& operator=(const AppProcess&) = delete;

    // Runs `zembu --headless --data-dir <dataFolder> flags... --script <script>`.
    AppRun run(const std::string& script, const std::vector<std::string>& flags = {}) const;
    // The same, but once `done` holds (asked every few milliseconds while the app runs) the app is
    // stopped by `stopSignal` (by default as `quit` stops it), ending the wait under way: a script
    // that ends in a long `wait` lasts only until what the test waits for outside the app (a
    // request the server has seen, a file written) has happened. The caller checks `done` again to
    // tell this from a script that ended first.
    AppRun runUntil(const std::string& script, const std::function<bool()>& done,
                    const std::vector<std::string>& flags = {}) const;
    // The same, with the script on the app's standard input in two parts: `first` at once, and
    // `second` once `between` has returned. The app reads no further than `first` until then, so
    // that what `between` does outside the app (breaking the server, say) comes before anything
    // `second` makes the app do, however the two processes are timed.
    AppRun runInTwoParts(const std::string& first, const std::function<void()>& between,
                         const std::string& second, const std::vector<std::string>& flags = {}) const;

    const std::filesystem::path& dataFolder() const { return m_dataFolder; }
    // Where the script's relative file names (`shot home.png`) land: the run's working folder.
    const std::filesystem::path& workFolder() const { return m_folder.path(); }

    std::map<std::string, std::string> environment;
    // A command the app is started under (a tracer, say), found on the PATH: its words come
    // before the app's own.
    std::vector<std::string> launcher;
    // What `runUntil` stops the app with: SIGTERM, as `quit` does, or SIGKILL, an end the app
    // cannot see coming.
    int stopSignal = SIGTERM;

private:
    // Starts the app on the script file, or else on `input` as its standard input.
    pid_t start(const std::vector<std::string>& flags, const std::filesystem::path* scriptFile,
                int input) const;
    // Waits for the app to end, stopping it once `done` holds, and gives what it printed.
    AppRun finish(pid_t pid, const std::function<bool()>& done,
                  std::chrono::steady_clock::time_point startedAt) const;

    TemporaryFolder m_folder;
    std::filesystem::path m_dataFolder = m_folder.path() / "data";
};

} // namespace zembu::testing
