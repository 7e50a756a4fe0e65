#pragma once

#include "platform/net/HttpRequest.h"

#include <string>

namespace zembu {

class BCPayReq;

// The BeeCloud service's notice of a paid bill to the merchant's webhook address: a POST of a
// JSON object (app id, bill number, total fee in fen, channel, success, time in ms since the
// epoch, the bill's optional fields), signed in "X-Webhook-Signature" with the lower-case hex
// HMAC-SHA256 of the exact body bytes under the app secret.
class BeeCloudWebhook {
public:
    struct Merchant {
        std::string appId;
        std::string appSecret; // secret
    };

    static HttpRequest request(const std::string& webhookURL, const Merchant& merchant, const BCPayReq& paidBill,
                               double paidAtSeconds);
};

} // namespace zembu
