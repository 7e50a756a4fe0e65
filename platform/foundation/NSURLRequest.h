#pragma once

#include "platform/foundation/NSURL.h"

#include <memory>

namespace zembu {

// A request to load an address, as a web view takes it.
class NSURLRequest {
public:
    static NSURLRequest requestWithURL(std::shared_ptr<NSURL> url) { return NSURLRequest(std::move(url)); }

    const std::shared_ptr<NSURL>& URL() const { return m_url; }

private:
    explicit NSURLRequest(std::shared_ptr<NSURL> url) : m_url(std::move(url)) {}

    std::shared_ptr<NSURL> m_url;
};

} // namespace zembu
