/*
 * Sends requests to the face-recognition service and turns each reply into a JsonResponse for the
 * caller. The shared instance copies its key, secret and base address from the settings once, when
 * it is first used. detect builds its own multipart POST and accepts only a JSON object, while
 * search and getFace share the private get, which takes the reply through JsonResponse::fromReply
 * as it comes.
 */
#include "Utils/FaceppManager.h"

#include "Utils/Log.h"
#include "app/Settings.h"
#include "platform/net/HttpClient.h"

namespace zembu {

FaceppManager& FaceppManager::sharedInstance() {
    static FaceppManager manager;
    return manager;
}

// The settings are read only here, so a later change to them reaches the shared instance only if
// these fields are set again.
FaceppManager::FaceppManager() {
    auto settings = Settings::current();
    apiKey = settings->faceppApiKey;
    apiSecret = settings->faceppApiSecret;
    baseDomain = settings->faceppBaseURL;
}

void FaceppManager::detect(const std::string& pngData, Completion completion) const {
    HttpRequest request;
    request.method = "POST";
    request.url = baseDomain + "/v2/detection/detect";
    // Each part is name, value, file name and content type; the two text fields leave the file
    // name and type empty.
    request.multipart = {
        {"api_key", apiKey, "", ""},
        {"api_secret", apiSecret, "", ""},
        {"img", pngData, "file.png", "image/png"},
    };
    // The log shows the exchange but not the form: it carries the key and the secret.
    std::string requestLine = request.method + " " + request.url;
    HttpClient::shared().send(std::move(request), [requestLine,
                                                   completion = std::move(completion)](HttpResponse reply) {
        auto read = reply.readJson();
        JsonResponse response;
        // Only an object counts as success here, which is stricter than fromReply: an array or a
        // bare number in the reply ends up in the last branch.
        if (auto* json = std::get_if<JsonValue>(&read); json && json->type() == JsonValue::Type::Object)
            response = {JsonResponse::Success{*json}};
        else if (auto* error = std::get_if<NSError>(&read))
            response = {JsonResponse::Failure{*error, std::nullopt}};
        else
            response = {JsonResponse::Failure{
                NSError(NSCocoaErrorDomain, 3840,
                        {{NSLocalizedDescriptionKey, "The reply is not a JSON object."}}),
                std::nullopt}};

        // Written after the result is built so that the line also shows how the reply was judged.
        log.debug("detect: request " + requestLine + "; response " + std::to_string(reply.statusCode) +
                  "; data " + std::to_string(reply.body.size()) + " bytes; result " + response.description());
        completion(std::move(response));
    });
}

// Always searches the same fixed face set; only the key face changes between calls.
void FaceppManager::search(const std::string& faceId, Completion completion) const {
    get("/recognition/search",
        {{"api_key", apiKey}, {"api_secret", apiSecret}, {"faceset_name", "baby"}, {"key_face_id", faceId}},
        std::move(completion));
}

void FaceppManager::getFace(const std::string& faceId, Completion completion) const {
    get("/info/get_face", {{"api_key", apiKey}, {"api_secret", apiSecret}, {"face_id", faceId}},
        std::move(completion));
}

// Leaves the method at the request's default and sends the credentials in the query, not in a
// form. The reply goes through fromReply, so any JSON body is a Success here, whatever its HTTP
// status.
void FaceppManager::get(const std::string& path, HttpRequest::Fields query, Completion completion) const {
    HttpRequest request;
    request.url = baseDomain + path;
    request.query = std::move(query);
    HttpClient::shared().send(std::move(request), [completion = std::move(completion)](HttpResponse reply) {
        completion(JsonResponse::fromReply(reply));
    });
}

} // namespace zembu
