#pragma once

#include "platform/graphics/UIImage.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace zembu {

// Images by address, for image views: fetched through the HTTP client, decoded on a worker
// thread of the cache's own, and kept in memory (the most recently used `CacheCapacity`).
//
// Guarantees: the calls are main-thread only; a load's completion runs exactly once, on the main
// queue, on a later turn, with the image or with null when the address gave no image (a failed
// transfer, a status other than 2xx, data that is no image); only images go into the cache.
class RemoteImageCache {
public:
    using Completion = std::function<void(std::shared_ptr<UIImage> image)>;
    static constexpr std::size_t CacheCapacity = 256;

    static RemoteImageCache& shared();
    ~RemoteImageCache();
    RemoteImageCache(const RemoteImageCache&) = delete;
    RemoteImageCache& operator=(const RemoteImageCache&) = delete;

    // The image kept for `url`, null when none is.
    std::shared_ptr<UIImage> cachedImage(const std::string& url);
    // Fetches and decodes `url` afresh (the cache is the caller's first stop) and keeps the image.
    void loadImage(const std::string& url, Completion completion);
    void clearMemory();

private:
    RemoteImageCache();
    void decodeLoop();
    void finish(std::uint64_t load, const std::string& url, std::shared_ptr<UIImage> image);
    void store(const std::string& url, const std::shared_ptr<UIImage>& image);

    // Completions wait here, on the main thread: the worker never holds (or destroys) one.
    std::unordered_map<std::uint64_t, Completion> m_waiting;
    std::uint64_t m_nextLoad = 1;

    using Entry = std::pair<std::string, std::shared_ptr<UIImage>>;
    std::list<Entry> m_recent; // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> m_cache;

    std::mutex m_mutex;
    std::condition_variable m_wakeUp;
    std::deque<std::function<void()>> m_decodes; // guarded by m_mutex
    bool m_stopping = false;                     // guarded by m_mutex
    std::thread m_worker;
};

} // namespace zembu
