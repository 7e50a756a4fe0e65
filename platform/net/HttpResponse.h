#pragma once

#include "platform/foundation/NSError.h"
#include "platform/json/JsonValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zembu {

// What came back. A transfer that failed (no connection, time-out, connection dropped) carries
// `error`, and whatever had arrived before the failure.
struct HttpResponse {
    long statusCode = 0; // 0 when no reply arrived
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::optional<NSError> error;

    // The first header of that name, compared without regard to case.
    std::optional<std::string> headerValue(std::string_view name) const;

    // The reply read as JSON, whatever its status: the value, or the transfer's error, or an
    // error saying the body is not JSON (top level an object or an array, as the platform's
    // default reading options require; an empty body is not JSON).
    std::variant<JsonValue, NSError> readJson() const;

    // Why the reply does not acknowledge what was posted, or absent when it does: only a 2xx reply
    // whose body is a JSON object acknowledges (not a transfer error, another status, HTML, an
    // empty body or other JSON).
    std::optional<std::string> refusal() const;
    // Whether the reply refuses what was posted for good, so that posting it again is no use: a
    // 4xx status other than 408 (time-out) and 429 (too many requests).
    bool refusesForGood() const;
};

} // namespace zembu
