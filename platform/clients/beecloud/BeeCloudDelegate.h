#pragma once

#include <memory>

namespace zembu {

class BeeCloudPaymentResponse;

// Receives the outcome of every payment request, on the main thread (`onBeeCloudResp:`).
class BeeCloudDelegate {
public:
    virtual ~BeeCloudDelegate() = default;
    virtual void onBeeCloudResp(const std::shared_ptr<BeeCloudPaymentResponse>& response) = 0;
};

} // namespace zembu
