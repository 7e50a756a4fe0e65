#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <httplib.h>

namespace zembu {

// One client connection as cpp-httplib's server reads and writes it, with a budget on the time
// the connection may spend waiting for its client: to begin a request, to send it, or to take the
// reply. Every wait uses up some of the budget, whether the client sends nothing or a byte at a
// time, and once it is spent reads and writes fail, so no client holds a worker for longer. A
// stopping server ends every wait at once.
class ClientSocketStream final : public httplib::Stream {
public:
    using Clock = std::chrono::steady_clock;

    // `listeningSocket` is the server's, invalid once the server stops.
    ClientSocketStream(int socket, Clock::duration waitBudget, const std::atomic<int>& listeningSocket);

    // Waits at most `idle` for the client to begin a request; false when it did not.
    bool waitForRequest(Clock::duration idle);

    // Reads and drops what the client sends until it closes the connection, an error, or the
    // budget is spent, counted in time passed rather than waited.
    void discardUntilClosed();

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* into, size_t size) override;
    ssize_t write(const char* bytes, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    int socket() const override { return m_socket; }

private:
    // Waits for `events` on the socket, at most `limit` and what is left of the budget; false when
    // they did not come.
    bool waitFor(short events, Clock::duration limit) const;
    bool hasBufferedBytes() const { return m_bufferBegin < m_bufferEnd; }

    int m_socket;
    mutable Clock::duration m_budgetLeft;
    const std::atomic<int>& m_listeningSocket;
    // cpp-httplib reads request lines a byte at a time.
    std::array<char, 4096> m_buffer{};
    std::size_t m_bufferBegin = 0;
    std::size_t m_bufferEnd = 0;
};

} // namespace zembu
