#pragma once

#include <chrono>
#include <httplib.h>

namespace zembu {

// cpp-httplib's server with what its packaged build fixes at compile time set our way:
// - accepted sockets get TCP_NODELAY: a reply goes out as two writes, header and body, and Nagle's
//   algorithm held the body back until the client's delayed acknowledgement, some 40 ms, on
//   every request of a kept-alive connection;
// - a listen backlog of the system's largest, not 5, and more workers, so bursts of clients are
//   all served;
// - each connection waits for its client at most its client wait budget in all
//   (ClientSocketStream), so slow clients cannot hold the workers;
// - a request body must declare its length (411 otherwise), so that the payload limit holds for
//   every body, and one declared over the limit is refused (413) before any of it is read. It
//   takes the pre-routing handler for that.
class HttpServer : public httplib::Server {
public:
    static constexpr int WorkerCount = 64;

    explicit HttpServer(std::chrono::seconds clientWaitBudget);

    // Binds 127.0.0.1 on `port` (0: a free one); the port bound, or -1.
    int bindLoopback(int port);

private:
    // 411 for a body of undeclared length, 413 for one declared over the payload limit, else 0:
    // such a body is refused before any of it is read.
    int bodyRefusal(const httplib::Request& request) const;
    // Serves one accepted connection, with its keep-alive requests, then closes it.
    bool process_and_close_socket(socket_t socket) override;

    std::chrono::seconds m_clientWaitBudget;
};

} // namespace zembu
