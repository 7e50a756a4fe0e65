/*
 * Shows a remote image in an image view and remembers, per view serial, which address the view
 * last asked for, so a load that finishes late for an older address is dropped. The map is shared
 * by every call and every load's completion. An entry stays only while a load for it is pending.
 */
#include "platform/uikit/ImageLoading.h"

#include "platform/foundation/NSURL.h"
#include "platform/uikit/RemoteImageCache.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace zembu {

namespace {

// The address each image view waits for, by the view's serial, while its load runs.
std::unordered_map<std::uint64_t, std::string>& wantedAddresses() {
    static std::unordered_map<std::uint64_t, std::string> wanted;
    return wanted;
}

} // namespace

void showRemoteImage(const std::shared_ptr<UIImageView>& imageView, const std::shared_ptr<NSURL>& url,
                     std::shared_ptr<UIImage> placeholder) {
    if (!imageView)
        return;
    auto& wanted = wantedAddresses();
    std::uint64_t serial = imageView->serial();
    // Erasing the entry makes any pending load for this view stop at the check in its completion.
    if (!url) {
        wanted.erase(serial);
        imageView->setImage(std::move(placeholder));
        return;
    }
    const std::string& address = url->absoluteString();
    auto& cache = RemoteImageCache::shared();
    // A cache hit also drops the entry, so an older pending load cannot replace this image.
    if (auto cached = cache.cachedImage(address)) {
        wanted.erase(serial);
        imageView->setImage(std::move(cached));
        return;
    }
    // Overwriting the entry supersedes an earlier pending load: if a cell asks for A and then B,
    // A's completion finds B and returns.
    wanted[serial] = address;
    imageView->setImage(std::move(placeholder));
    // Weak, so a pending load does not keep a discarded view alive.
    std::weak_ptr<UIImageView> weakView = imageView;
    cache.loadImage(address, [weakView, serial, address](std::shared_ptr<UIImage> image) {
        auto& wanted = wantedAddresses();
        auto entry = wanted.find(serial);
        // A later call for this view owns the entry now.
        if (entry == wanted.end() || entry->second != address)
            return;
        wanted.erase(entry);
        // A failed load (null image) leaves the placeholder; the entry is removed either way.
        if (auto view = weakView.lock(); view && image)
            view->setImage(std::move(image));
    });
}

} // namespace zembu
