/*
 * Runs the headless app binary as a child process and reports how it ended and what it printed.
 * The script reaches the app either as a file in the work folder or through a pipe on its standard
 * input. Each public run builds its arguments and environment through `start`, which spawns the
 * app with its output sent to files. It then hands the pid to `finish`, which polls until the app
 * ends, the timeout passes or `done` asks for a stop. Every run reuses one work folder, so it
 * overwrites the script.txt, out.txt and errors.txt of the run before.
 */
#include "support/AppProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace zembu::testing {

namespace {

// Counted from `startedAt`, which `runInTwoParts` takes before the spawn, so there the time
// `between` takes counts against the limit too.
constexpr auto RunTimeout = std::chrono::seconds(60);

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream input(file);
    std::stringstream contents;
    contents << input.rdbuf();
    return contents.str();
}

// All of `text` to `descriptor`, as far as it takes it.
void writeAll(int descriptor, const std::string& text) {
    for (std::size_t written = 0; written < text.size();) {
        auto count = ::write(descriptor, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        // A failed write other than an interrupted one ends the loop with no error and leaves the
        // rest unwritten. EPIPE from an app that has already ended is one such failure, since
        // SIGPIPE is ignored then.
        if (count <= 0)
            return;
        written += std::size_t(count);
    }
}

} // namespace

AppRun AppProcess::run(const std::string& script, const std::vector<std::string>& flags) const {
    return runUntil(script, {}, flags);
}

AppRun AppProcess::runUntil(const std::string& script, const std::function<bool()>& done,
                            const std::vector<std::string>& flags) const {
    auto scriptFile = m_folder.path() / "script.txt";
    // Written anew for each run; the app gets its full path through `--script`, and its standard
    // input is /dev/null.
    std::ofstream(scriptFile) << script;
    auto startedAt = std::chrono::steady_clock::now();
    return finish(start(flags, &scriptFile, -1), done, startedAt);
}

AppRun AppProcess::runInTwoParts(const std::string& first, const std::function<void()>& between,
                                 const std::string& second, const std::vector<std::string>& flags) const {
    // An app that has ended already closed its end: a write then fails instead of ending the test.
    std::signal(SIGPIPE, SIG_IGN);
    int pipeEnds[2];
    // O_CLOEXEC keeps both ends out of the app except for the read end that `start` dup2s onto
    // standard input. The app therefore sees end of input as soon as this process closes the write
    // end.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe for the app's script");
    auto startedAt = std::chrono::steady_clock::now();
    pid_t pid = -1;
    try {
        pid = start(flags, nullptr, pipeEnds[0]);
    } catch (...) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        throw;
    }
    ::close(pipeEnds[0]);
    // Only the write end is still open here, so once the app has gone the writes fail instead of
    // blocking on a full pipe.
    writeAll(pipeEnds[1], first);
    try {
        // If `between` fails, the app, possibly still waiting on its input, is killed and reaped
        // before the failure is passed on, so it does not outlive the test.
        between();
    } catch (...) {
        ::close(pipeEnds[1]);
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        throw;
    }
    // Closing the write end after `second` is what gives the app end of input.
    writeAll(pipeEnds[1], second);
    ::close(pipeEnds[1]);
    return finish(pid, {}, startedAt);
}

pid_t AppProcess::start(const std::vector<std::string>& flags, const std::filesystem::path* scriptFile,
                        int input) const {
    // The launcher's words come first, so posix_spawnp looks up the launcher on the PATH when
    // there is one and otherwise gets the app's full path.
    std::vector<std::string> arguments = launcher;
    arguments.insert(arguments.end(), {ZEMBU_BINARY_DIR "/zembu", "--headless", "--data-dir", m_dataFolder.string()});
    arguments.insert(arguments.end(), flags.begin(), flags.end());
    if (scriptFile)
        arguments.insert(arguments.end(), {"--script", scriptFile->string()});
    // These pointers point into `arguments`, which must stay alive and unchanged until the spawn.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // The test's environment, with `environment` overriding any variable of the same name; entries
    // without '=' are dropped, and the map hands the app its variables sorted by name.
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        auto equals = text.find('=');
        if (equals != std::string::npos)
            variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : environment)
        variables[name] = value;
    std::vector<std::string> entries;
    for (const auto& [name, value] : variables)
        entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& entry : entries)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With a script file the standard input is /dev/null; otherwise the descriptor `input` becomes
    // it.
    if (scriptFile)
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (m_folder.path() / "out.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (m_folder.path() / "errors.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The app runs in the work folder, so relative file names in a script land there.
    posix_spawn_file_actions_addchdir_np(&actions, m_folder.path().c_str());
    // SIGTERM waits, blocked, until the app can take it as a stop request.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    // The child starts with only SIGTERM blocked, whatever signal mask this process has.
    posix_spawnattr_setsigmask(&attributes, &blocked);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    // argv and envp each end in a null pointer, as posix_spawnp needs; the actions and attributes
    // are freed whether or not the spawn succeeded.
    int spawned = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        throw std::runtime_error(std::string("cannot start ") + argv[0]);
    return pid;
}

AppRun AppProcess::finish(pid_t pid, const std::function<bool()>& done,
                          std::chrono::steady_clock::time_point startedAt) const {
    int waitStatus = 0;
    auto deadline = startedAt + RunTimeout;
    bool stopAsked = false;
    // With WNOHANG, waitpid gives 0 while the app still runs, so this polls every 2 ms; any other
    // result, the pid or an error, ends the loop.
    while (::waitpid(pid, &waitStatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &waitStatus, 0);
            break;
        }
        // The stop signal is sent once, and `done` is not asked again after it; the loop then
        // waits for the app to end or for the deadline.
        if (done && !stopAsked && done()) {
            ::kill(pid, stopSignal);
            stopAsked = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    AppRun run;
    // An app ended by a signal is reported as 128 plus that signal: SIGKILL, 9, gives 137.
    run.exitStatus = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
    run.output = contentsOf(m_folder.path() / "out.txt");
    run.errors = contentsOf(m_folder.path() / "errors.txt");
    return run;
}

} // namespace zembu::testing
