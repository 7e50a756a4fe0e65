/*
 * Adapts one accepted socket to httplib::Stream with a shared time budget. Reads go through a
 * 4096-byte buffer. Every wait, for reading or writing, goes through waitFor, which polls in
 * slices of at most 100 ms so that a stopped listening socket is noticed. Each wait subtracts the
 * time it took from m_budgetLeft, which is mutable so the const readiness checks can spend it.
 * Once the budget is spent, a wait only polls once without blocking.
 */
#include "tools/server/ClientSocketStream.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace zembu {

namespace {

// A stopping server is noticed within this.
constexpr auto StopCheckInterval = std::chrono::milliseconds(100);

using AddressOf = int (*)(int, sockaddr*, socklen_t*);

// Leaves ip and port as they were when the address cannot be read. For a family other than IPv4 or
// IPv6, ip becomes empty and port is kept.
void describeAddress(AddressOf addressOf, int socket, std::string& ip, int& port) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (addressOf(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return;
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& ipv4 = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &ipv4.sin_addr, text, sizeof text);
        port = ntohs(ipv4.sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto& ipv6 = reinterpret_cast<const sockaddr_in6&>(address);
        ::inet_ntop(AF_INET6, &ipv6.sin6_addr, text, sizeof text);
        port = ntohs(ipv6.sin6_port);
    }
    ip = text;
}

} // namespace

ClientSocketStream::ClientSocketStream(int socket, Clock::duration waitBudget,
                                       const std::atomic<int>& listeningSocket)
    : m_socket(socket), m_budgetLeft(waitBudget), m_listeningSocket(listeningSocket) {}

bool ClientSocketStream::waitFor(short events, Clock::duration limit) const {
    auto started = Clock::now();
    // A limit of 5 s with 2 s of budget left gives a 2 s deadline, waited as some twenty polls of
    // up to 100 ms.
    auto deadline = started + std::min(limit, m_budgetLeft);
    bool ready = false;
    for (;;) {
        auto left = std::max(deadline - Clock::now(), Clock::duration::zero());
        // Rounded up, so a remainder under a millisecond still waits 1 ms instead of spinning on
        // zero-timeout polls.
        auto slice =
            std::chrono::ceil<std::chrono::milliseconds>(std::min(left, Clock::duration(StopCheckInterval)));
        pollfd descriptor{m_socket, events, 0};
        int polled = ::poll(&descriptor, 1, int(slice.count()));
        if (polled > 0) {
            ready = true;
            break;
        }
        // An interrupted poll retries. Any other error, the deadline, or the server stopping ends
        // the wait unready.
        if ((polled < 0 && errno != EINTR) || left == Clock::duration::zero() ||
            m_listeningSocket == INVALID_SOCKET)
            break;
    }
    // The time that actually passed is charged, retries included, and the charge is capped so the
    // budget never goes below zero.
    m_budgetLeft -= std::min(m_budgetLeft, Clock::now() - started);
    return ready;
}

bool ClientSocketStream::waitForRequest(Clock::duration idle) {
    return hasBufferedBytes() || waitFor(POLLIN, idle);
}

void ClientSocketStream::discardUntilClosed() {
    m_bufferBegin = m_bufferEnd;
    // Waits alone would let a client that sends without pause hold the connection for ever.
    auto deadline = Clock::now() + m_budgetLeft;
    // The deadline is fixed once, so the loop stops when the budget's worth of time has passed,
    // even if every wait returns at once.
    for (auto now = Clock::now(); now < deadline && waitFor(POLLIN, deadline - now); now = Clock::now()) {
        auto received = ::recv(m_socket, m_buffer.data(), m_buffer.size(), 0);
        if (received == 0 || (received < 0 && errno != EINTR))
            return;
    }
}

bool ClientSocketStream::is_readable() const {
    return hasBufferedBytes() || waitFor(POLLIN, m_budgetLeft);
}

bool ClientSocketStream::is_writable() const {
    return waitFor(POLLOUT, m_budgetLeft);
}

ssize_t ClientSocketStream::read(char* into, size_t size) {
    // The socket is read only when the buffer is empty, one recv of up to 4096 bytes at a time. A
    // 0 from recv, meaning the client closed, is passed back unchanged.
    if (!hasBufferedBytes()) {
        if (!is_readable())
            return -1;
        ssize_t received;
        do
            received = ::recv(m_socket, m_buffer.data(), m_buffer.size(), 0);
        while (received < 0 && errno == EINTR);
        if (received <= 0)
            return received;
        m_bufferBegin = 0;
        m_bufferEnd = std::size_t(received);
    }
    auto count = std::min(size, m_bufferEnd - m_bufferBegin);
    std::memcpy(into, m_buffer.data() + m_bufferBegin, count);
    m_bufferBegin += count;
    return ssize_t(count);
}

ssize_t ClientSocketStream::write(const char* bytes, size_t size) {
    if (!is_writable())
        return -1;
    ssize_t sent;
    // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a SIGPIPE.
    do
        sent = ::send(m_socket, bytes, size, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent;
}

void ClientSocketStream::get_remote_ip_and_port(std::string& ip, int& port) const {
    describeAddress(::getpeername, m_socket, ip, port);
}

void ClientSocketStream::get_local_ip_and_port(std::string& ip, int& port) const {
    describeAddress(::getsockname, m_socket, ip, port);
}

} // namespace zembu
