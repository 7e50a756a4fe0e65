#pragma once

#include <memory>

namespace zembu {

class SKProductsRequest;
class SKProductsResponse;

// Receives the store's answer to a products request (`productsRequest:didReceiveResponse:`).
class SKProductsRequestDelegate {
public:
    virtual ~SKProductsRequestDelegate() = default;
    virtual void productsRequest_didReceiveResponse(SKProductsRequest& request,
                                                    const std::shared_ptr<SKProductsResponse>& response) = 0;
};

} // namespace zembu
