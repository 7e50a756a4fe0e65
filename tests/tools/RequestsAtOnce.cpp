/*
 * Puts many raw HTTP/1.1 requests in flight from one thread. First it connects and sends each
 * request in turn, then it polls all the sockets together, appending what arrives until each peer
 * closes or the time limit passes. A reply is parsed only from a connection the server closed,
 * which is why requests should ask for "Connection: close". Sockets that failed to connect or send
 * carry -1 and end up as empty replies.
 */
#include "RequestsAtOnce.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zembu::testing {

namespace {

int connectedSocket(int port) {
    // Connects to loopback only; on any failure the descriptor is closed and -1 returned, and the
    // caller treats -1 as no reply.
    int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (descriptor >= 0 && ::connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return descriptor;
    if (descriptor >= 0)
        ::close(descriptor);
    return -1;
}

bool sendWhole(int descriptor, const std::string& text) {
    for (std::size_t sent = 0; sent < text.size();) {
        // send may write only part of the text, so it loops on the rest. MSG_NOSIGNAL turns a peer
        // that has gone away into an error return instead of a SIGPIPE.
        auto count = ::send(descriptor, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (count <= 0)
            return false;
        sent += std::size_t(count);
    }
    return true;
}

std::optional<ReplyAtOnce> parsed(const std::string& received) {
    auto headerEnd = received.find("\r\n\r\n");
    // It needs at least "HTTP/1.1 " plus three status digits (12 characters) and the blank line
    // that ends the headers. The body is whatever follows, taken whole.
    if (!received.starts_with("HTTP/1.1 ") || received.size() < 12 || headerEnd == std::string::npos)
        return std::nullopt;
    return ReplyAtOnce{std::stoi(received.substr(9, 3)), received.substr(headerEnd + 4)};
}

} // namespace

std::string closingPost(const std::string& path, const std::string& body, const std::string& contentType) {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

std::vector<std::optional<ReplyAtOnce>> sendAtOnce(const std::vector<RequestAtOnce>& requests,
                                                   std::chrono::seconds limit) {
    std::vector<int> sockets;
    for (const auto& request : requests) {
        // Every request is sent before any reply is read, so all of them are in flight together,
        // as the tests want.
        int descriptor = connectedSocket(request.port);
        if (descriptor >= 0 && !sendWhole(descriptor, request.text)) {
            ::close(descriptor);
            descriptor = -1;
        }
        sockets.push_back(descriptor);
    }

    std::vector<std::string> received(requests.size());
    std::vector<bool> ended(requests.size());
    auto deadline = std::chrono::steady_clock::now() + limit;
    // Each pass polls only the sockets still open and unfinished, for at most 100 ms at a time, so
    // the deadline is checked regularly.
    while (std::chrono::steady_clock::now() < deadline) {
        std::vector<pollfd> waiting;
        std::vector<std::size_t> indices;
        for (std::size_t index = 0; index < sockets.size(); ++index) {
            if (sockets[index] >= 0 && !ended[index]) {
                waiting.push_back({sockets[index], POLLIN, 0});
                indices.push_back(index);
            }
        }
        // The loop stops early when every socket has ended, or when poll itself fails.
        if (waiting.empty() || ::poll(waiting.data(), waiting.size(), 100) < 0)
            break;
        for (std::size_t slot = 0; slot < waiting.size(); ++slot) {
            if (waiting[slot].revents == 0)
                continue;
            char buffer[4096];
            // A read of zero (peer closed) or an error marks the request as ended; only then is
            // its text parsed.
            auto count = ::recv(waiting[slot].fd, buffer, sizeof buffer, 0);
            if (count > 0)
                received[indices[slot]].append(buffer, std::size_t(count));
            else
                ended[indices[slot]] = true;
        }
    }

    std::vector<std::optional<ReplyAtOnce>> replies;
    for (std::size_t index = 0; index < sockets.size(); ++index) {
        if (sockets[index] >= 0)
            ::close(sockets[index]);
        // A connection still open at the deadline gives no reply even if some bytes arrived.
        replies.push_back(ended[index] ? parsed(received[index]) : std::nullopt);
    }
    return replies;
}

} // namespace zembu::testing
