#pragma once

#include "platform/uikit/UIImageView.h"

#include <memory>

namespace zembu {

class NSURL;

// The image loader for image views: shows `placeholder` at once, then the image at `url` once it
// has been fetched and decoded off the main thread (RemoteImageCache) — unless the view has been
// asked for another address meanwhile, so a reused cell never ends with an earlier row's image.
// An address whose image is in memory shows at once. A failed load leaves the placeholder; a null
// address shows the placeholder and loads nothing. Main thread only.
void showRemoteImage(const std::shared_ptr<UIImageView>& imageView, const std::shared_ptr<NSURL>& url,
                     std::shared_ptr<UIImage> placeholder = nullptr);

} // namespace zembu
