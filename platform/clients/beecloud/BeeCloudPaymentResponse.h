#pragma once

#include "platform/clients/beecloud/BeeCloudPaymentRequest.h"
#include "platform/foundation/NSObject.h"

#include <memory>
#include <string>

namespace zembu {

enum class BeeCloudResultCode { Success = 0, Common = -1, UserCancel = -2, SentFail = -3 };

// The BeeCloud client's answer to a payment request.
class BeeCloudPaymentResponse : public NSObject {
public:
    std::string className() const override { return "BeeCloudPaymentResponse"; }

    BeeCloudResultCode resultCode = BeeCloudResultCode::Common;
    std::string resultMsg;                           // for the user
    std::string errDetail;                           // for the log; empty on success
    std::shared_ptr<BeeCloudPaymentRequest> request; // the request answered
};

} // namespace zembu
