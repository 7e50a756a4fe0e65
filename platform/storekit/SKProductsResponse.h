#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/storekit/SKProduct.h"

#include <memory>
#include <string>
#include <vector>

namespace zembu {

// The store's answer to a products request: the products it sells among those asked for, and the
// identifiers it does not know, each in the order of the request's identifiers.
class SKProductsResponse : public NSObject {
public:
    std::string className() const override { return "SKProductsResponse"; }

    std::vector<std::shared_ptr<SKProduct>> products;
    std::vector<std::string> invalidProductIdentifiers;
};

} // namespace zembu
