/*
 * Runs every request on one worker thread through libcurl's multi interface and hands each result
 * back to the main run loop. `send` queues a heap-allocated Transfer under the mutex and wakes the
 * worker. `run` moves that queue out, `start` sets up an easy handle and files the Transfer in
 * `m_active` under that handle, and `finish` looks it up when libcurl reports it done, fills in
 * the status and error, and posts the completion. `m_incoming` and `m_stopping` are shared under
 * the mutex; only the worker touches `m_active` until the destructor has joined it.
 */
#include "platform/net/HttpClient.h"

#include "platform/foundation/RunLoop.h"

#include <curl/curl.h>

namespace zembu {

// One request from queueing to completion. libcurl keeps pointers into `response`, `request.body`
// and `errorText`, so a Transfer stays at one address behind its unique_ptr until `finish`, and
// its destructor releases the libcurl objects it owns.
struct HttpClient::Transfer {
    HttpRequest request;
    Completion completion;
    HttpResponse response;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    curl_mime* form = nullptr;
    char errorText[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        curl_mime_free(form);
        curl_slist_free_all(headerList);
        curl_easy_cleanup(easy);
    }
};

namespace {

// Appends each chunk to the body string given as WRITEDATA; returning the full byte count tells
// libcurl the chunk was taken.
std::size_t receiveBody(char* data, std::size_t size, std::size_t count, void* transfer) {
    static_cast<std::string*>(transfer)->append(data, size * count);
    return size * count;
}

std::size_t receiveHeader(char* data, std::size_t size, std::size_t count, void* target) {
    auto& headers = *static_cast<std::vector<std::pair<std::string, std::string>>*>(target);
    std::string_view line(data, size * count);
    // A new status line starts a new response (after a redirect or an interim reply).
    if (line.starts_with("HTTP/")) {
        headers.clear();
        return size * count;
    }
    // Each header line arrives whole with its line ending; lines without a colon, such as the
    // blank line ending the headers, are skipped. "Content-Type:  text/html\r\n" becomes the pair
    // ("Content-Type", "text/html").
    auto colon = line.find(':');
    if (colon == std::string_view::npos)
        return size * count;
    auto trimmed = [](std::string_view text) {
        auto first = text.find_first_not_of(" \t\r\n");
        if (first == std::string_view::npos)
            return std::string();
        return std::string(text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1));
    };
    headers.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    return size * count;
}

// The platform's URL-loading error codes for libcurl's results.
NSError errorFor(CURLcode result, const char* detail) {
    struct Mapping {
        std::int64_t code;
        const char* text;
    };
    // Any result not listed falls to code -1 with a generic text.
    Mapping mapping = [result]() -> Mapping {
        switch (result) {
        case CURLE_OPERATION_TIMEDOUT:
            return {-1001, "The request timed out."};
        case CURLE_UNSUPPORTED_PROTOCOL:
            return {-1002, "unsupported URL"};
        case CURLE_URL_MALFORMAT:
            return {-1000, "bad URL"};
        case CURLE_COULDNT_RESOLVE_HOST:
            return {-1003, "A server with the specified hostname could not be found."};
        case CURLE_COULDNT_CONNECT:
            return {-1004, "Could not connect to the server."};
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_PARTIAL_FILE:
            return {-1005, "The network connection was lost."};
        case CURLE_TOO_MANY_REDIRECTS:
            return {-1007, "too many HTTP redirects"};
        case CURLE_PEER_FAILED_VERIFICATION:
            return {-1202, "The certificate for this server is invalid."};
        case CURLE_SSL_CONNECT_ERROR:
            return {-1200, "An SSL error has occurred and a secure connection to the server cannot be made."};
        default:
            return {-1, "unknown error"};
        }
    }();
    nlohmann::json userInfo = {{NSLocalizedDescriptionKey, mapping.text}};
    // `detail` is the transfer's error buffer; when libcurl wrote nothing there, libcurl's generic
    // text for the result code is used instead.
    userInfo["NSDebugDescription"] = *detail ? detail : curl_easy_strerror(result);
    return NSError(NSURLErrorDomain, mapping.code, std::move(userInfo));
}

} // namespace

// Built on the first call, with initialization that is thread-safe for a function-local static,
// and destroyed at process exit, which is when the destructor below runs.
HttpClient& HttpClient::shared() {
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() {
    // The main run loop must outlive this client: completions are posted to it until the worker
    // stops. Touching it first makes it be destroyed after the client at exit.
    RunLoop::main();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    m_multi = curl_multi_init();
    m_worker = std::thread([this] { run(); });
}

// Stops the worker before touching `m_active`, so the handles and transfers then belong to this
// thread alone; the cleared transfers take their completions with them unrun.
HttpClient::~HttpClient() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // Wakes `curl_multi_poll` so the worker sees `m_stopping` at once instead of after up to a
    // second.
    curl_multi_wakeup(m_multi);
    m_worker.join();
    for (auto& [easy, transfer] : m_active)
        curl_multi_remove_handle(m_multi, easy);
    m_active.clear();
    m_incoming.clear();
    curl_multi_cleanup(m_multi);
}

void HttpClient::send(HttpRequest request, Completion completion) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    // Counted down on the main queue, in the same task as the completion, so that a completion
    // that sends the next request never shows a moment with nothing under way.
    transfer->completion = [this, completion = std::move(completion)](HttpResponse response) {
        --m_underWay;
        completion(std::move(response));
    };
    {
        std::lock_guard lock(m_mutex);
        // Once stopping has begun, the request is dropped here together with its completion, and
        // `m_underWay` is left unchanged.
        if (m_stopping)
            return;
        ++m_underWay;
        m_incoming.push_back(std::move(transfer));
    }
    // Wakes the worker's poll so it takes the new transfer without waiting out the one-second
    // poll.
    curl_multi_wakeup(m_multi);
}

void HttpClient::run() {
    for (;;) {
        std::deque<std::unique_ptr<Transfer>> arrived;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
            // Swapping moves the whole queue out in one step, so the lock is held only briefly and
            // `send` never waits on transfer setup.
            arrived.swap(m_incoming);
        }
        for (auto& transfer : arrived)
            start(std::move(transfer));

        int running = 0;
        // Drives every added transfer as far as it can go without blocking; finished ones are then
        // read one message at a time.
        curl_multi_perform(m_multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
            if (message->msg == CURLMSG_DONE)
                finish(message->easy_handle, message->data.result);
        }
        // Sleeps until there is socket activity, a `curl_multi_wakeup` from `send` or the
        // destructor, or 1000 ms have passed, whichever comes first.
        curl_multi_poll(m_multi, nullptr, 0, 1000, nullptr);
    }
}

void HttpClient::start(std::unique_ptr<Transfer> transfer) {
    CURL* easy = curl_easy_init();
    // Without an easy handle the request fails at once. The completion is still posted to the main
    // loop, so it runs exactly once, and the Transfer is freed here.
    if (!easy) {
        HttpResponse failed;
        failed.error = NSError(NSURLErrorDomain, -1, {{NSLocalizedDescriptionKey, "unknown error"}});
        RunLoop::main().post([completion = std::move(transfer->completion), failed] { completion(failed); });
        return;
    }
    transfer->easy = easy;
    const HttpRequest& request = transfer->request;

    curl_easy_setopt(easy, CURLOPT_URL, request.urlWithQuery().c_str());
    // Only http and https are allowed, for the first request and for every redirect; any other
    // scheme ends with CURLE_UNSUPPORTED_PROTOCOL, which is reported as the unsupported URL error.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    // Keeps libcurl from using signals for its timeouts, since the transfer runs on a worker
    // thread.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // The timeout covers the whole exchange, in milliseconds: the default 60 s gives 60000, and
    // any fraction of a millisecond is truncated.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(request.timeoutSeconds * 1000));
    // An empty string makes libcurl offer every encoding it supports and decode the body before
    // `receiveBody` sees it.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, receiveBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer->response.body);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, receiveHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer->response.headers);

    for (const auto& [name, value] : request.headers)
        transfer->headerList = curl_slist_append(transfer->headerList, (name + ": " + value).c_str());
    if (!request.contentType.empty())
        transfer->headerList =
            curl_slist_append(transfer->headerList, ("Content-Type: " + request.contentType).c_str());
    // No "Expect: 100-continue" round trip before larger bodies.
    transfer->headerList = curl_slist_append(transfer->headerList, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);

    // A multipart form takes precedence over `method` and `body`; libcurl sends it as a POST.
    if (!request.multipart.empty()) {
        transfer->form = curl_mime_init(easy);
        for (const auto& part : request.multipart) {
            curl_mimepart* field = curl_mime_addpart(transfer->form);
            curl_mime_name(field, part.name.c_str());
            curl_mime_data(field, part.data.data(), part.data.size());
            if (!part.fileName.empty())
                curl_mime_filename(field, part.fileName.c_str());
            if (!part.contentType.empty())
                curl_mime_type(field, part.contentType.c_str());
        }
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, transfer->form);
    } else if (request.method == "GET") {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
        // A method other than GET, HEAD and POST is sent by name. A body goes along when there is
        // one, and POST always sets one, even of size 0; a DELETE with an empty body sends no
        // body.
        if (request.method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        if (request.method == "POST" || !request.body.empty()) {
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
            // libcurl reads the body in place from `request.body`, which lives in the Transfer
            // until `finish`.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        }
    }

    // Filed under its easy handle before the handle is added, so that `finish` can find it when
    // libcurl reports the handle done.
    m_active.emplace(easy, std::move(transfer));
    curl_multi_add_handle(m_multi, easy);
}

void HttpClient::finish(void* easy, int result) {
    // A handle that is not in `m_active` is ignored.
    auto found = m_active.find(easy);
    if (found == m_active.end())
        return;
    // The handle leaves the multi handle before the Transfer's destructor calls curl_easy_cleanup
    // on it.
    auto transfer = std::move(found->second);
    m_active.erase(found);
    curl_multi_remove_handle(m_multi, easy);

    // The status stays 0 when no reply arrived; a failed transfer keeps whatever headers and body
    // came before the failure.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &transfer->response.statusCode);
    if (result != CURLE_OK)
        transfer->response.error = errorFor(CURLcode(result), transfer->errorText);

    // The completion travels to the main queue; the rest of the transfer is freed here.
    RunLoop::main().post(
        [completion = std::move(transfer->completion), response = std::move(transfer->response)]() mutable {
            completion(std::move(response));
        });
}

} // namespace zembu
