#pragma once

#include "platform/clients/beecloud/BCPayReq.h"
#include "platform/clients/beecloud/BCPayResp.h"
#include "platform/clients/beecloud/BeeCloudDelegate.h"

#include <memory>
#include <string>

namespace zembu {

class NSURL;

enum class BeeCloudMode { Live, Sandbox };

// The BeeCloud payment client (class-level, main thread only). A sent request goes to the payment
// app; its return, handed over through `handleOpenUrl`, becomes the delegate's `onBeeCloudResp`.
// A request that cannot be sent (client not registered, request failing its check) is answered
// with a failure on a later turn of the run loop.
class BeeCloud {
public:
    // False for an empty app id or secret. The secret is not kept: the sandbox service needs none.
    static bool initWithAppID_appSecret_sandbox(const std::string& appId, const std::string& appSecret,
                                                BeeCloudMode mode);
    // Held weakly; one delegate for the whole client.
    static void setBeeCloudDelegate(std::weak_ptr<BeeCloudDelegate> delegate);
    static bool sendBCReq(const std::shared_ptr<BCPayReq>& request);
    // Takes a payment app's return ("<scheme>://safepay/?resultStatus=..."); false for any other address.
    static bool handleOpenUrl(const std::shared_ptr<NSURL>& url);

    // Not registered, no delegate, no request under way.
    static void reset();
};

} // namespace zembu
