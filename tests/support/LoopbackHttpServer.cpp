/*
 * Runs a cpp-httplib server on a thread of its own. Its handlers turn each request into a
 * RecordedRequest, store it, and answer with the canned reply for its path. A single mutex guards
 * the recorded requests and the reply table, because handlers run on the server's threads while
 * the test reads and sets them from its own.
 */
#include "support/LoopbackHttpServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace zembu::testing {

namespace {

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    // Each char is cast to unsigned char before std::tolower, whose argument must fit an unsigned
    // char or be EOF.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::string RecordedRequest::header(const std::string& name) const {
    // Headers are scanned in their stored order, and the first whose name matches wins.
    for (const auto& [headerName, value] : headers)
        if (equalIgnoringCase(headerName, name))
            return value;
    return "";
}

bool RecordedRequest::hasHeader(const std::string& name) const {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& header) { return equalIgnoringCase(header.first, name); });
}

std::string RecordedRequest::param(const std::string& name) const {
    auto found = params.find(name);
    return found == params.end() ? "" : found->second;
}

LoopbackHttpServer::LoopbackHttpServer() : m_server(std::make_unique<httplib::Server>()) {
    auto answer = [this](const httplib::Request& request, httplib::Response& response, std::string body,
                         std::vector<RecordedPart> parts) {
        RecordedRequest recorded;
        recorded.method = request.method;
        auto question = request.target.find('?');
        // With no '?', `question` is npos and the whole target becomes the path.
        recorded.path = request.target.substr(0, question);
        recorded.query = question == std::string::npos ? "" : request.target.substr(question + 1);
        recorded.params = {request.params.begin(), request.params.end()};
        recorded.headers = {request.headers.begin(), request.headers.end()};
        recorded.parts = std::move(parts);
        recorded.body = std::move(body);

        // The reply is picked in the same locked step that stores the request, so a reply set
        // before a request arrives applies to it; the delay that follows does not hold the lock.
        CannedReply reply = record(std::move(recorded));
        if (reply.delaySeconds > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(reply.delaySeconds));
        response.status = reply.status;
        if (reply.kind == CannedReply::Kind::DropConnection) {
            // The provider promises 1024 bytes and fails at once, so the client gets the status
            // and headers and then a closed connection with no body.
            response.set_content_provider(1024, "application/json",
                                          [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return;
        }
        response.set_content(reply.body, reply.contentType.c_str());
    };
    // For GET the library has already read whatever body there is.
    auto withoutBody = [answer](const httplib::Request& request, httplib::Response& response) {
        answer(request, response, request.body, {});
    };
    auto withBody = [answer](const httplib::Request& request, httplib::Response& response,
                             const httplib::ContentReader& reader) {
        // Read here rather than by the library, so that multipart parts keep their order.
        std::string body;
        std::vector<RecordedPart> parts;
        if (request.is_multipart_form_data()) {
            reader(
                [&](const httplib::MultipartFormData& part) {
                    // Each part header opens a new part, and the data that follows is appended to
                    // the newest one, so parts keep their arrival order.
                    parts.push_back({part.name, part.filename, part.content_type, ""});
                    return true;
                },
                [&](const char* data, std::size_t length) {
                    parts.back().data.append(data, length);
                    return true;
                });
        } else {
            reader([&](const char* data, std::size_t length) {
                body.append(data, length);
                return true;
            });
        }
        answer(request, response, std::move(body), std::move(parts));
    };
    // The pattern matches any path, so every request with these methods is recorded and answered.
    m_server->Get(".*", withoutBody);
    m_server->Post(".*", withBody);
    m_server->Put(".*", withBody);
    m_server->Delete(".*", withBody);

    // One request per connection: an idle kept-alive connection would hold one of the server's
    // few threads for seconds.
    m_server->set_keep_alive_max_count(1);
    // Binding before listening makes the port known at once; a port that is not positive means the
    // bind failed.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("the loopback test server cannot bind to 127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // Waiting until the server runs means a request made right after construction is served rather
    // than refused.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackHttpServer::~LoopbackHttpServer() {
    // stop makes listen_after_bind return, so the thread can then be joined.
    m_server->stop();
    m_thread.join();
}

std::string LoopbackHttpServer::baseURL() const {
    return "http://127.0.0.1:" + std::to_string(m_port);
}

void LoopbackHttpServer::reply(const std::string& path, CannedReply reply) {
    std::lock_guard lock(m_mutex);
    m_replies[path] = std::move(reply);
}

void LoopbackHttpServer::setDefaultReply(CannedReply reply) {
    std::lock_guard lock(m_mutex);
    m_defaultReply = std::move(reply);
}

CannedReply LoopbackHttpServer::record(RecordedRequest request) {
    std::lock_guard lock(m_mutex);
    auto found = m_replies.find(request.path);
    m_requests.push_back(std::move(request));
    // An exact path match wins; otherwise the default reply is used. Either is returned as a copy,
    // so later changes to the table do not alter a reply already under way.
    return found == m_replies.end() ? m_defaultReply : found->second;
}

std::vector<RecordedRequest> LoopbackHttpServer::requests() const {
    std::lock_guard lock(m_mutex);
    // A copy, so the caller can read it while requests keep arriving.
    return m_requests;
}

std::size_t LoopbackHttpServer::requestCount() const {
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

RecordedRequest LoopbackHttpServer::lastRequest() const {
    std::lock_guard lock(m_mutex);
    return m_requests.empty() ? RecordedRequest{} : m_requests.back();
}

} // namespace zembu::testing
