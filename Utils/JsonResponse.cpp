/*
 * Turns HTTP replies into JsonResponse values and prints them for logs.
 */
#include "Utils/JsonResponse.h"

namespace zembu {

namespace {

std::string describe(const std::optional<JsonValue>& json) {
    // An absent JSON payload prints as "nil", so a failure without a body reads like
    // `Failure(<error>, nil)`.
    return json ? json->description() : "nil";
}

} // namespace

JsonResponse JsonResponse::fromReply(const HttpResponse& reply) {
    auto read = reply.readJson();
    if (auto* json = std::get_if<JsonValue>(&read))
        return {Success{*json}};
    // Any reply that does not parse as JSON takes the client's error and carries no body.
    return {Failure{std::get<NSError>(read), std::nullopt}};
}

std::string JsonResponse::description() const {
    if (auto* ok = success())
        return "Success(" + describe(ok->json) + ")";
    auto* failed = failure();
    return "Failure(" + failed->error.description() + ", " + describe(failed->json) + ")";
}

} // namespace zembu
