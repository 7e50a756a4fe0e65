#pragma once

#include <string>

namespace zembu {

// Whether the sandbox Bmob service creates the orders it is asked for.
enum class BmobOrderCreation { Created, Refused };

// The Bmob client's registration (class-level, main thread only).
class Bmob {
public:
    // An empty key leaves the client unregistered (with a log line).
    static void registerWithAppKey(const std::string& appKey);
    static bool isRegistered();

    static BmobOrderCreation orderCreation();
    static void setOrderCreation(BmobOrderCreation creation);

    // Unregistered; orders are created.
    static void reset();
};

} // namespace zembu
