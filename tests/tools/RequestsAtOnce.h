#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zembu::testing {

// Many raw HTTP/1.1 requests in flight at once without a thread each: every connection is opened
// and its request sent before any reply is read, then the replies are read as they come.
struct RequestAtOnce {
    int port;
    std::string text; // the whole request; it should ask for "Connection: close"
};

struct ReplyAtOnce {
    int status = 0;
    std::string body;
};

// A POST of `body` that asks for the connection to be closed after the reply.
std::string closingPost(const std::string& path, const std::string& body,
                        const std::string& contentType = "application/json");

// The reply to each request in order; empty for one that got none before `limit` ran out.
std::vector<std::optional<ReplyAtOnce>> sendAtOnce(const std::vector<RequestAtOnce>& requests,
                                                   std::chrono::seconds limit);

} // namespace zembu::testing
