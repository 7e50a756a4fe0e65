#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/storekit/SKProduct.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zembu {

// A request to buy a product. The payment queue takes a copy when the payment is added, so
// changing this object afterwards changes no transaction.
class SKPayment : public NSObject {
public:
    static std::shared_ptr<SKPayment> paymentWithProduct(const SKProduct& product) {
        auto payment = std::make_shared<SKPayment>();
        payment->productIdentifier = product.productIdentifier;
        return payment;
    }
    std::string className() const override { return "SKPayment"; }

    std::string productIdentifier;
    std::int64_t quantity = 1;
    // An opaque text naming the app's user, kept with the transaction.
    std::optional<std::string> applicationUsername;
};

} // namespace zembu
