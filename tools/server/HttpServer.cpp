#include "tools/server/HttpServer.h"

#include "tools/server/ClientSocketStream.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zembu {

namespace {

// Set while a worker serves a request whose connection must end after the reply.
thread_local bool connectionEndsAfterReply = false;

// cpp-httplib holds only a body that declares its length to the payload limit; a chunked body, or
// one that runs to the end of the connection, it reads whole into memory.
bool hasBodyOfUndeclaredLength(const httplib::Request& request) {
    if (request.has_header("Transfer-Encoding"))
        return true;
    bool takesBody = request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
    return takesBody && !request.has_header("Content-Length");
}

} // namespace

HttpServer::HttpServer(std::chrono::seconds clientWaitBudget) : m_clientWaitBudget(clientWaitBudget) {
    new_task_queue = [] { return new httplib::ThreadPool(WorkerCount); };
    set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        int refusal = bodyRefusal(request);
        if (refusal == 0)
            return HandlerResponse::Unhandled;
        response.status = refusal;
        response.set_header("Connection", "close");
        // The body is left unread, so the connection can carry nothing more.
        connectionEndsAfterReply = true;
        return HandlerResponse::Handled;
    });
}

int HttpServer::bodyRefusal(const httplib::Request& request) const {
    if (hasBodyOfUndeclaredLength(request))
        return 411; // Length Required
    // The library would read a body over the limit to its end before refusing it: a client that
    // announces a large body and sends it slowly, or never, would wait out the read budget.
    if (request.get_header_value<std::uint64_t>("Content-Length") > payload_max_length_)
        return 413; // Payload Too Large
    return 0;
}

int HttpServer::bindLoopback(int port) {
    int bound = port == 0 ? bind_to_any_port("127.0.0.1") : (bind_to_port("127.0.0.1", port) ? port : -1);
    // The library listens with a backlog of 5; listening again on the bound socket widens it.
    if (bound < 0 || ::listen(svr_sock_, SOMAXCONN) != 0)
        return -1;
    return bound;
}

bool HttpServer::process_and_close_socket(socket_t socket) {
    int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ClientSocketStream stream(socket, m_clientWaitBudget, svr_sock_);
    bool served = false;
    connectionEndsAfterReply = false;
    for (auto requestsLeft = keep_alive_max_count_; requestsLeft > 0; --requestsLeft) {
        if (!stream.waitForRequest(std::chrono::seconds(keep_alive_timeout_sec_)))
            break;
        bool connectionClosed = false;
        served = process_request(stream, /*close_connection=*/requestsLeft == 1, connectionClosed, nullptr);
        if (!served || connectionClosed || connectionEndsAfterReply)
            break;
    }
    if (connectionEndsAfterReply) {
        // The client may still be sending the body it announced, and a socket closed on unread
        // bytes resets the connection, reply and all, before the client reads the reply. So the
        // rest is read and dropped until the client closes, within the budget.
        ::shutdown(socket, SHUT_WR);
        stream.discardUntilClosed();
    }
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
    return served;
}

} // namespace zembu
