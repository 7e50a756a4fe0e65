#pragma once

#include "platform/foundation/NSError.h"
#include "platform/json/JsonValue.h"
#include "platform/net/HttpResponse.h"

#include <optional>
#include <string>
#include <variant>

namespace zembu {

// The result of a request whose reply is read as JSON.
struct JsonResponse {
    struct Success {
        std::optional<JsonValue> json;
    };
    struct Failure {
        NSError error;
        std::optional<JsonValue> json;
    };

    std::variant<Success, Failure> result;

    // The app server's adaptation of a reply: Success with the parsed body whenever the body reads
    // as JSON, whatever the HTTP status; otherwise Failure with the client's error and no JSON.
    static JsonResponse fromReply(const HttpResponse& reply);

    const Success* success() const { return std::get_if<Success>(&result); }
    const Failure* failure() const { return std::get_if<Failure>(&result); }

    // The printed form: the case and its payload, such as `Success({...})` or
    // `Failure(Error Domain=..., nil)`.
    std::string description() const;
};

} // namespace zembu
