/*
 * Keeps decoded images in a least-recently-used map and loads missing ones. loadImage stores the
 * completion under a fresh load number and sends the request; on success it queues a decode job
 * for the worker thread, which posts the decoded result to the main run loop, where finish caches
 * it and calls the completion. m_recent keeps entries in use order while m_cache maps each url to
 * its list node; only m_decodes and m_stopping are shared with the worker, under m_mutex.
 */
#include "platform/uikit/RemoteImageCache.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HttpClient.h"

namespace zembu {

RemoteImageCache& RemoteImageCache::shared() {
    static RemoteImageCache cache;
    return cache;
}

RemoteImageCache::RemoteImageCache() {
    // The run loop and the HTTP client are made first, so they outlive the worker that posts to them.
    RunLoop::main();
    HttpClient::shared();
    m_worker = std::thread([this] { decodeLoop(); });
}

RemoteImageCache::~RemoteImageCache() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wakeUp.notify_all();
    m_worker.join();
}

void RemoteImageCache::decodeLoop() {
    for (;;) {
        std::function<void()> decode;
        {
            std::unique_lock lock(m_mutex);
            m_wakeUp.wait(lock, [this] { return m_stopping || !m_decodes.empty(); });
            // Stopping wins over queued work: pending decodes are dropped, not run.
            if (m_stopping)
                return;
            decode = std::move(m_decodes.front());
            m_decodes.pop_front();
        }
        // Runs outside the lock so more work can be queued meanwhile.
        decode();
    }
}

std::shared_ptr<UIImage> RemoteImageCache::cachedImage(const std::string& url) {
    auto found = m_cache.find(url);
    if (found == m_cache.end())
        return nullptr;
    // splice moves the entry to the front without invalidating the iterator kept in m_cache.
    m_recent.splice(m_recent.begin(), m_recent, found->second);
    return found->second->second;
}

void RemoteImageCache::store(const std::string& url, const std::shared_ptr<UIImage>& image) {
    if (auto found = m_cache.find(url); found != m_cache.end()) {
        m_recent.erase(found->second);
        m_cache.erase(found);
    }
    m_recent.emplace_front(url, image);
    m_cache[url] = m_recent.begin();
    // Evicts the least recently used entry, so at most CacheCapacity remain.
    if (m_recent.size() > CacheCapacity) {
        m_cache.erase(m_recent.back().first);
        m_recent.pop_back();
    }
}

void RemoteImageCache::clearMemory() {
    // Loads in flight are not affected and still store their images when they finish.
    m_cache.clear();
    m_recent.clear();
}

void RemoteImageCache::loadImage(const std::string& url, Completion completion) {
    std::uint64_t load = m_nextLoad++;
    // The number is unique per load, so repeated loads of one url each keep their own completion.
    m_waiting.emplace(load, std::move(completion));
    HttpRequest request;
    request.url = url;
    HttpClient::shared().send(std::move(request), [this, url, load](HttpResponse response) {
        if (response.error || response.statusCode < 200 || response.statusCode > 299) {
            platformLog.warning("no image from " + url + ": " +
                                (response.error ? response.error->localizedDescription()
                                                : "status " + std::to_string(response.statusCode)));
            finish(load, url, nullptr);
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            // The body moves into the job; decoding happens on the worker, while the result is
            // handled only on the main run loop.
            m_decodes.push_back([this, url, load, data = std::move(response.body)] {
                auto image =
                    UIImage::imageWithData({reinterpret_cast<const std::uint8_t*>(data.data()), data.size()});
                RunLoop::main().post([this, url, load, image] {
                    if (!image)
                        platformLog.warning("the data from " + url + " is no image");
                    finish(load, url, image);
                });
            });
        }
        m_wakeUp.notify_one();
    });
}

void RemoteImageCache::finish(std::uint64_t load, const std::string& url, std::shared_ptr<UIImage> image) {
    if (image)
        store(url, image);
    auto waiting = m_waiting.extract(load);
    // extract removes the entry, so a completion runs at most once; an empty function is skipped.
    if (!waiting.empty() && waiting.mapped())
        waiting.mapped()(std::move(image));
}

} // namespace zembu
