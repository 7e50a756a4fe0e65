#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/storekit/SKProductsRequestDelegate.h"
#include "platform/storekit/SKProductsResponse.h"

#include <memory>
#include <set>
#include <string>
#include <thread>

namespace zembu {

// Asks the store which of some product identifiers it sells. The store looks them up on a worker
// thread, which hands the answer to the main queue: the delegate hears it on the main thread, on a
// later turn of the run loop. A started request keeps itself alive until its answer is delivered.
class SKProductsRequest : public NSObject {
public:
    static std::shared_ptr<SKProductsRequest> create(std::set<std::string> productIdentifiers);
    ~SKProductsRequest() override;

    std::string className() const override { return "SKProductsRequest"; }

    // Held weakly.
    void setDelegate(std::weak_ptr<SKProductsRequestDelegate> delegate) { m_delegate = std::move(delegate); }
    // Starts the lookup; a request starts once, later calls are refused with a log line.
    void start();

    // How many started requests have not had their answer delivered: 0 once every answer has
    // been handed to its delegate on the main queue (tests wait for that instead of a fixed time).
    static std::size_t requestsUnderWay();

private:
    explicit SKProductsRequest(std::set<std::string> productIdentifiers)
        : m_productIdentifiers(std::move(productIdentifiers)) {}
    void deliver(const std::shared_ptr<SKProductsResponse>& response);

    std::set<std::string> m_productIdentifiers;
    std::weak_ptr<SKProductsRequestDelegate> m_delegate;
    std::thread m_worker;
};

} // namespace zembu
