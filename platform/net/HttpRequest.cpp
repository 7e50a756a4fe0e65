#include "platform/net/HttpRequest.h"

#include "platform/foundation/NSURL.h"

namespace zembu {

std::string HttpRequest::urlWithQuery() const {
    if (query.empty())
        return url;
    std::string full = url;
    char separator = url.find('?') == std::string::npos ? '?' : '&';
    for (const auto& [name, value] : query) {
        full += separator;
        full += NSURL::percentEscape(name) + "=" + NSURL::percentEscape(value);
        separator = '&';
    }
    return full;
}

} // namespace zembu
