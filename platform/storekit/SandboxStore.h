#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zembu {

enum class StorePayments { Allowed, Refused };
enum class StoreProducts { All, None };
// What the store's purchase dialogue ends in: bought, failed, cancelled by the user, or waiting
// for someone's approval.
enum class StoreOutcome { Purchased, Failed, Cancelled, Deferred };

struct SandboxProduct {
    std::string identifier;
    std::string title;
    std::string description;
    double price; // yuan
};

// The sandbox store behind StoreKit: the products it sells and how it behaves, steered by tests
// and the simulator. The steering is main-thread only; the catalogue never changes.
class SandboxStore {
public:
    static const std::vector<SandboxProduct>& catalogue();
    // Null for an identifier the store does not sell.
    static const SandboxProduct* product(std::string_view identifier);

    static StorePayments payments();
    static void setPayments(StorePayments payments);
    // `None`: every products request is answered with no product.
    static StoreProducts products();
    static void setProducts(StoreProducts products);
    // Read when a purchase dialogue ends, so it may be changed while a purchase runs.
    static StoreOutcome outcome();
    static void setOutcome(StoreOutcome outcome);

    // Payments allowed, all products, purchases bought.
    static void reset();
};

} // namespace zembu
