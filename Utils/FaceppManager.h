#pragma once

#include "Utils/JsonResponse.h"
#include "platform/net/HttpRequest.h"

#include <functional>
#include <string>

namespace zembu {

// A client of the outside face-recognition service: detection of a picture, search of the "baby"
// face set, details of a face. Requests read the three fields when they are made and carry none
// of the app server's headers. Completions run once, on the main queue.
class FaceppManager {
public:
    using Completion = std::function<void(JsonResponse)>;

    static FaceppManager& sharedInstance();
    // Takes the key, secret and base address from the settings.
    FaceppManager();

    std::string apiKey;
    std::string apiSecret;  // secret: never logged
    std::string baseDomain; // no trailing slash

    // POST <baseDomain>/v2/detection/detect, multipart: "api_key", "api_secret", "img" (file.png).
    void detect(const std::string& pngData, Completion completion) const;
    // GET <baseDomain>/recognition/search?api_key&api_secret&faceset_name=baby&key_face_id
    void search(const std::string& faceId, Completion completion) const;
    // GET <baseDomain>/info/get_face?api_key&api_secret&face_id
    void getFace(const std::string& faceId, Completion completion) const;

private:
    void get(const std::string& path, HttpRequest::Fields query, Completion completion) const;
};

} // namespace zembu
