#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace zembu::testing {

// One part of a multipart/form-data body as it arrived.
struct RecordedPart {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::string data;
};

// A request as the server saw it.
struct RecordedRequest {
    std::string method;
    std::string path;                               // before "?", still percent-encoded
    std::string query;                              // the raw text after "?", "" when none
    std::multimap<std::string, std::string> params; // the query, decoded
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;                // "" for a multipart/form-data body: see `parts`
    std::vector<RecordedPart> parts; // the parts of a multipart/form-data body, in order

    // The first header of that name, without regard to case; "" when none.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
    std::string param(const std::string& name) const; // "" when none
};

// How the server answers.
struct CannedReply {
    enum class Kind { Answer, DropConnection };

    int status = 200;
    std::string body = "{}";
    std::string contentType = "application/json";
    double delaySeconds = 0; // waited (real time) before answering
    Kind kind = Kind::Answer;

    static CannedReply json(std::string body, int status = 200) { return {status, std::move(body)}; }
    static CannedReply html(std::string body, int status = 200) {
        return {status, std::move(body), "text/html; charset=utf-8"};
    }
    // Sends the status line and headers, then closes the connection before the promised body.
    static CannedReply dropConnection() { return {.kind = Kind::DropConnection}; }
};

// An HTTP server for tests on 127.0.0.1 and a free port, on threads of its own. It records every
// request and answers each path with its canned reply (by default 200 with "{}").
class LoopbackHttpServer {
public:
    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return m_port; }
    std::string baseURL() const; // "http://127.0.0.1:PORT", no trailing slash

    // The reply for requests whose path (before "?") is exactly `path`.
    void reply(const std::string& path, CannedReply reply);
    void setDefaultReply(CannedReply reply);

    std::vector<RecordedRequest> requests() const;
    std::size_t requestCount() const;
    RecordedRequest lastRequest() const; // empty when there is none

private:
    CannedReply record(RecordedRequest request);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;

    mutable std::mutex m_mutex;
    std::vector<RecordedRequest> m_requests;
    std::map<std::string, CannedReply> m_replies;
    CannedReply m_defaultReply;
};

} // namespace zembu::testing
