#pragma once

#include "support/TemporaryFolder.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zembu::testing {

// The built local app server (zembu-server) as a child process on a free loopback port, with a
// small client for its admin routes. Started by the constructor; stopped (SIGTERM, then SIGKILL)
// and reaped by `stop` or the destructor.
class ServerProcess {
public:
    // The server ended, or said no port, while starting; the message holds its error output.
    class StartFailure : public std::runtime_error {
    public:
        StartFailure(int exitStatus, const std::string& message)
            : std::runtime_error(message), exitStatus(exitStatus) {}
        int exitStatus; // -1 when it had not ended
    };

    // How long a server may take to say its port, or to end, before it counts as hung and is killed.
    static constexpr std::chrono::milliseconds StartTimeout = std::chrono::seconds(10);

    // Runs `zembu-server --port 0 --settings <the development settings> --data <folder> flags...`;
    // a flag in `flags` overrides its default. The data folder is `dataFolder`, or a fresh one
    // removed at the end.
    explicit ServerProcess(const std::vector<std::string>& flags = {}, std::filesystem::path dataFolder = {},
                           std::chrono::milliseconds startTimeout = StartTimeout);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    int port() const { return m_port; }
    pid_t pid() const { return m_pid; }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    const std::filesystem::path& dataFolder() const { return m_dataFolder; }
    // Everything the server wrote to standard error so far.
    std::string errorOutput() const;

    // `signal` (SIGTERM unless told), then reaping; the exit status (128 + the signal when it was
    // killed by it, or had to be killed after SIGTERM).
    int stop(int signal = SIGTERM);

    // The admin routes; each throws std::runtime_error when the server does not answer.
    nlohmann::json receivedRequests() const; // one object a request, oldest first
    void clearReceivedRequests() const;
    void setFault(const std::string& mode) const; // none, html, json500, empty, delay:MS, drop
    void setOnlineParams(const nlohmann::json& params) const;

    // The settings the server starts with unless `--settings` says otherwise
    // (config/development.json): the order key and vector, the Ipaynow and BeeCloud app ids and
    // secrets.
    static nlohmann::json developmentSettings();

private:
    TemporaryFolder m_folder;
    std::filesystem::path m_dataFolder;
    pid_t m_pid = -1;
    int m_port = 0;
};

} // namespace zembu::testing
