#pragma once

#include "platform/clients/beecloud/BCPayReq.h"
#include "platform/foundation/NSObject.h"

#include <memory>
#include <string>

namespace zembu {

enum class BCResultCode { Success = 0, Common = -1, UserCancel = -2, SentFail = -3 };

// The BeeCloud client's answer to a payment request.
class BCPayResp : public NSObject {
public:
    std::string className() const override { return "BCPayResp"; }

    BCResultCode resultCode = BCResultCode::Common;
    std::string resultMsg; // for the user
    std::string errDetail; // for the log; empty on success
    std::shared_ptr<BCPayReq> request; // the request answered
};

} // namespace zembu
