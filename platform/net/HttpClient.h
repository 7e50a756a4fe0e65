#pragma once

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace zembu {

// The process's HTTP client: libcurl's multi interface on one worker thread.
//
// Guarantees:
// - `send` returns at once; it is safe from any thread, and is normally called on the main one.
// - Every request's completion runs exactly once, on the main queue (RunLoop::main), whatever
//   happens to the request: a reply of any status, a transport failure (with `error` set), a
//   request that cannot be made (a malformed address, a scheme other than http or https).
// - Completions are never run or destroyed on the worker thread while the process runs.
// - At process exit the worker stops and requests still in flight are dropped: their
//   completions do not run.
class HttpClient {
public:
    using Completion = std::function<void(HttpResponse)>;

    static HttpClient& shared();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void send(HttpRequest request, Completion completion);
    // How many requests have been sent and their completions not yet run: 0 once every reply has
    // been handled on the main queue (tests wait for that instead of a fixed time).
    std::size_t requestsUnderWay() const { return m_underWay; }

private:
    struct Transfer;

    HttpClient();
    void run();
    void start(std::unique_ptr<Transfer> transfer);
    void finish(void* easy, int result);

    void* m_multi = nullptr; // libcurl's multi handle
    std::mutex m_mutex;
    std::deque<std::unique_ptr<Transfer>> m_incoming;    // guarded by m_mutex
    bool m_stopping = false;                             // guarded by m_mutex
    std::map<void*, std::unique_ptr<Transfer>> m_active; // the worker's own while it runs
    std::thread m_worker;
    std::atomic<std::size_t> m_underWay = 0;
};

} // namespace zembu
