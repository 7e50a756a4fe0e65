/*
 * Reads a finished reply: it finds headers by name without regard to case, reads the body as JSON,
 * and decides whether a posting was acknowledged or refused for good. `refusal` builds on
 * `readJson`, and both put a transfer error before anything else.
 */
#include "platform/net/HttpResponse.h"

#include <algorithm>
#include <cctype>

namespace zembu {

namespace {

// Each byte is cast to unsigned char before `std::tolower`, which is defined only for such values
// and EOF.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

std::optional<std::string> HttpResponse::headerValue(std::string_view name) const {
    for (const auto& [headerName, value] : headers)
        if (equalIgnoringCase(headerName, name))
            return value;
    return std::nullopt;
}

std::variant<JsonValue, NSError> HttpResponse::readJson() const {
    if (error)
        return *error;
    if (auto json = JsonValue::parse(body))
        return *std::move(json);
    // The code the platform's JSON reader gives for unreadable data.
    return NSError(NSCocoaErrorDomain, 3840,
                   {{NSLocalizedDescriptionKey,
                     body.empty() ? "The data couldn't be read because it is empty."
                                  : "The data couldn't be read because it isn't in the correct format."}});
}

// Checks run in this order: a transfer error, then the status, then the body. So a 500 reply with
// a JSON body still reads "status 500", and a 200 reply with an empty body is refused for lacking
// a JSON object.
std::optional<std::string> HttpResponse::refusal() const {
    if (error)
        return "no reply (" + error->localizedDescription() + ")";
    if (statusCode < 200 || statusCode >= 300)
        return "status " + std::to_string(statusCode);
    auto json = readJson();
    const auto* value = std::get_if<JsonValue>(&json);
    if (!value || value->type() != JsonValue::Type::Object)
        return "status " + std::to_string(statusCode) + " without a JSON object";
    return std::nullopt;
}

// A 404 or 422 is a refusal for good. A 408, 429, 5xx or any transfer error is not, since posting
// again may succeed.
bool HttpResponse::refusesForGood() const {
    return !error && statusCode >= 400 && statusCode < 500 && statusCode != 408 && statusCode != 429;
}

} // namespace zembu
