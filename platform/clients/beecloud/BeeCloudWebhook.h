#pragma once

#include "platform/net/HttpRequest.h"

#include <optional>
#include <string>

namespace zembu {

class BeeCloudPaymentRequest;

// The BeeCloud service's notice of a paid bill to the merchant's webhook address: a POST of a
// JSON object (app id, bill number, total fee in fen, channel, success, time in ms since the
// epoch, the bill's optional fields), signed in "X-Webhook-Signature" with the lower-case hex
// HMAC-SHA256 of the exact body bytes under the master secret. That secret is the service's and
// the merchant server's alone: the app secret, which every copy of the app holds, signs nothing
// the server believes.
class BeeCloudWebhook {
public:
    // None when a text of the notice (an optional field of the bill, say) is not UTF-8: written
    // with its bytes replaced, it would tell of another bill than the one paid.
    static std::optional<HttpRequest> request(const std::string& webhookURL, const std::string& appId,
                                              const std::string& masterSecret,
                                              const BeeCloudPaymentRequest& paidBill, double paidAtSeconds);
};

} // namespace zembu
