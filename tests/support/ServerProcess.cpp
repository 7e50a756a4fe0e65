/*
 * Runs zembu-server as a child process and speaks to its admin routes. The constructor spawns the
 * server with port 0. Standard output goes to a pipe and standard error goes to server.log in the
 * object's own temporary folder. The port is read from the first output line; with no usable line,
 * the child is reaped or killed and StartFailure is thrown. `stop` and the destructor signal and
 * reap the child. Each admin method opens its own loopback client on the learned port and throws
 * through `checked` on a failed or non-200 reply.
 */
#include "support/ServerProcess.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <httplib.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawn so that the server inherits this process's environment.
extern char** environ;

namespace zembu::testing {

namespace {

constexpr const char* DevelopmentSettingsFile = ZEMBU_SOURCE_DIR "/config/development.json";
// The first line must begin with this; the digits after it are the port.
constexpr std::string_view ListeningPrefix = "listening on http://127.0.0.1:";
constexpr auto StopTimeout = std::chrono::seconds(5);

// A normal exit gives its code. A death by signal gives 128 plus the signal, so SIGKILL (9) reads
// as 137.
int exitStatusOf(int waitStatus) {
    return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

// The first line of the child's output, or what came before its output ended or the deadline.
struct FirstLine {
    std::string text;
    bool timedOut = false; // the child neither said its line nor ended: it is hung
};

// Reads one byte at a time, so it stops right after the newline. Each poll waits only for the time
// left before the deadline. End of output (read returning 0) stops the loop with `timedOut` left
// false, which tells an ending child from a hung one.
FirstLine readFirstLine(int descriptor, std::chrono::steady_clock::time_point deadline) {
    FirstLine line;
    while (line.text.empty() || line.text.back() != '\n') {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        pollfd readable{descriptor, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&readable, 1, int(left.count())) == 0) {
            line.timedOut = true;
            break;
        }
        char c;
        if (::read(descriptor, &c, 1) != 1)
            break;
        line.text += c;
    }
    return line;
}

// The child's exit status once it has ended, waiting until the deadline; empty when it runs on.
std::optional<int> waitForExit(pid_t pid, std::chrono::steady_clock::time_point deadline) {
    int waitStatus = 0;
    // Polls without blocking every 2 ms, so the wait can end at the deadline instead of hanging in
    // waitpid.
    while (::waitpid(pid, &waitStatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return exitStatusOf(waitStatus);
}

// An empty result means no connection or reply at all; then the message has no status or body to
// add.
httplib::Result checked(httplib::Result result, const std::string& what) {
    if (!result || result->status != 200)
        throw std::runtime_error("admin request " + what + " failed" +
                                 (result ? ": " + std::to_string(result->status) + " " + result->body : ""));
    return result;
}

} // namespace

ServerProcess::ServerProcess(const std::vector<std::string>& flags, std::filesystem::path dataFolder,
                             std::chrono::milliseconds startTimeout)
    : m_dataFolder(dataFolder.empty() ? m_folder.path() / "data" : std::move(dataFolder)) {
    // Port 0 lets the server pick a free port, which it reports on its first output line.
    std::vector<std::string> arguments = {ZEMBU_BINARY_DIR "/zembu-server",
                                          "--port",
                                          "0",
                                          "--settings",
                                          DevelopmentSettingsFile,
                                          "--data",
                                          m_dataFolder.string()};
    // The caller's flags come after the defaults on the command line.
    arguments.insert(arguments.end(), flags.begin(), flags.end());
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int output[2];
    // O_CLOEXEC keeps both pipe ends out of the child. The child's stdout is a dup2 copy of the
    // write end and does not carry the flag.
    if (::pipe2(output, O_CLOEXEC) != 0)
        throw std::runtime_error("cannot make a pipe for zembu-server");
    std::string errorFile = (m_folder.path() / "server.log").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    int spawned = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    if (spawned != 0) {
        ::close(output[0]);
        m_pid = -1;
        throw std::runtime_error(std::string("cannot start ") + argv[0]);
    }

    auto line = readFirstLine(output[0], std::chrono::steady_clock::now() + startTimeout);
    ::close(output[0]);
    if (line.text.starts_with(ListeningPrefix) && line.text.back() == '\n') {
        m_port = std::stoi(line.text.substr(ListeningPrefix.size()));
        return;
    }
    // Without its line the server is of no use: one whose output ended is ending, and is given a
    // moment to; one hung (waiting on a file, or reading one without end) is killed at once.
    std::optional<int> ended;
    // Output ended without the line, so the child is given StopTimeout to exit. After a timeout it
    // goes straight to SIGKILL without waiting.
    if (!line.timedOut)
        ended = waitForExit(m_pid, std::chrono::steady_clock::now() + StopTimeout);
    if (ended)
        m_pid = -1;
    else
        stop(SIGKILL);
    int exitStatus = ended.value_or(-1);
    throw StartFailure(
        exitStatus,
        "zembu-server did not start (exit status " + std::to_string(exitStatus) +
            (line.timedOut ? ", still running after " + std::to_string(startTimeout.count()) + " ms" : "") +
            "); first line \"" + line.text + "\"; error output:\n" + errorOutput());
}

// Does nothing when the child was never started or is already reaped, because stop returns early
// for m_pid <= 0.
ServerProcess::~ServerProcess() {
    stop();
}

std::string ServerProcess::errorOutput() const {
    // Reads the log as it is now; the server may still be writing to it.
    std::ifstream input(m_folder.path() / "server.log");
    std::stringstream contents;
    contents << input.rdbuf();
    return contents.str();
}

// Returns -1 and sends nothing when no child is running. A child still alive StopTimeout after the
// signal gets SIGKILL and a blocking waitpid.
int ServerProcess::stop(int signal) {
    if (m_pid <= 0)
        return -1;
    ::kill(m_pid, signal);
    auto exitStatus = waitForExit(m_pid, std::chrono::steady_clock::now() + StopTimeout);
    if (!exitStatus) {
        ::kill(m_pid, SIGKILL);
        int waitStatus = 0;
        ::waitpid(m_pid, &waitStatus, 0);
        exitStatus = exitStatusOf(waitStatus);
    }
    m_pid = -1;
    return *exitStatus;
}

nlohmann::json ServerProcess::receivedRequests() const {
    // A fresh client for each call, so admin calls share no connection state with the app's
    // client.
    httplib::Client client("127.0.0.1", m_port);
    return nlohmann::json::parse(checked(client.Get("/admin/requests"), "GET /admin/requests")->body);
}

void ServerProcess::clearReceivedRequests() const {
    httplib::Client client("127.0.0.1", m_port);
    checked(client.Delete("/admin/requests"), "DELETE /admin/requests");
}

void ServerProcess::setFault(const std::string& mode) const {
    httplib::Client client("127.0.0.1", m_port);
    checked(client.Post("/admin/fault", mode, "text/plain"), "POST /admin/fault " + mode);
}

void ServerProcess::setOnlineParams(const nlohmann::json& params) const {
    httplib::Client client("127.0.0.1", m_port);
    checked(client.Post("/admin/online_params", params.dump(), "application/json"),
            "POST /admin/online_params");
}

// Read from disk on every call; nlohmann::json::parse throws if the file is not valid JSON.
nlohmann::json ServerProcess::developmentSettings() {
    std::ifstream input(DevelopmentSettingsFile);
    return nlohmann::json::parse(input);
}

} // namespace zembu::testing
