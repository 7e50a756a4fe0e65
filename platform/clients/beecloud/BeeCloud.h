#pragma once

#include "platform/clients/beecloud/BeeCloudDelegate.h"
#include "platform/clients/beecloud/BeeCloudPaymentRequest.h"
#include "platform/clients/beecloud/BeeCloudPaymentResponse.h"

#include <memory>
#include <optional>
#include <string>

namespace zembu {

class NSURL;

enum class BeeCloudMode { Live, Sandbox };

// The BeeCloud payment client (class-level, main thread only). A sent request becomes the one
// pending bill and goes to the payment app. When the payment ends, the simulated BeeCloud service
// records the outcome and, for a paid bill, posts it to the webhook address (`PaymentNotifier`,
// `BeeCloudWebhook`). The payment app's return, handed over through `handleOpenUrl`, becomes the
// delegate's `onBeeCloudResp` with the service's outcome, only for the pending bill (`PendingPayment`).
// A request that cannot be sent (client not registered, request failing its check) is answered
// with a failure on a later turn of the run loop.
class BeeCloud {
public:
    // False for an empty app id or secret.
    static bool initWithAppID_appSecret_sandbox(const std::string& appId, const std::string& appSecret,
                                                BeeCloudMode mode);
    // Held weakly; one delegate for the whole client.
    static void setBeeCloudDelegate(std::weak_ptr<BeeCloudDelegate> delegate);
    static bool sendBCReq(const std::shared_ptr<BeeCloudPaymentRequest>& request);
    // Takes the payment app's return for the pending bill ("<scheme>://safepay/?orderNo=<bill>..."); false
    // for any other address.
    static bool handleOpenUrl(const std::shared_ptr<NSURL>& url);

    // Where the sandbox service posts paid bills, and the secret it signs them with, which the
    // service shares with the merchant's server and never with the app; until both are set a paid
    // bill is logged only. The secret is never logged.
    static void setWebhookURL(std::string url);
    static void setMasterSecret(std::optional<std::string> secret);

    // Not registered, no delegate, no bill pending, no webhook address, no master secret.
    static void reset();
};

} // namespace zembu
