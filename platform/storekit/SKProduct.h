#pragma once

#include "platform/foundation/NSObject.h"

#include <memory>
#include <string>

namespace zembu {

// A product as the store sells it. Made by the store only (a products request's answer).
class SKProduct : public NSObject {
public:
    SKProduct(std::string productIdentifier, std::string localizedTitle, std::string localizedDescription,
              double price)
        : productIdentifier(std::move(productIdentifier)), localizedTitle(std::move(localizedTitle)),
          localizedDescription(std::move(localizedDescription)), price(price) {}

    std::string className() const override { return "SKProduct"; }
    // The object's own description, as the platform prints any object.
    std::string description() const { return "<SKProduct: " + productIdentifier + ">"; }

    const std::string productIdentifier;
    const std::string localizedTitle;
    const std::string localizedDescription;
    const double price; // yuan
};

} // namespace zembu
