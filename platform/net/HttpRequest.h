#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zembu {

// One part of a multipart/form-data body.
struct MultipartPart {
    std::string name;
    std::string data;
    std::string fileName;    // empty for a plain field
    std::string contentType; // empty: none sent
};

// What to send. Addresses are plain texts ("http://host:port/path"); only http and https are
// spoken.
struct HttpRequest {
    using Fields = std::vector<std::pair<std::string, std::string>>;

    std::string method = "GET";
    std::string url;
    Fields query;   // appended to `url`, each name and value percent-escaped (NSURL::percentEscape)
    Fields headers; // sent as given
    std::string body;
    std::string contentType;              // sent as "Content-Type" when not empty
    std::vector<MultipartPart> multipart; // when not empty, the body is this form (method POST)
    double timeoutSeconds = 60;           // for the whole exchange, the platform's default

    // `url` with `query` appended after "?" (or "&" when `url` already has a query).
    std::string urlWithQuery() const;
};

} // namespace zembu
