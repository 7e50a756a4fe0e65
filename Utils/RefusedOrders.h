#pragma once

#include "Utils/NetworkManager.h"

#include <filesystem>
#include <nlohmann/json.hpp>

namespace zembu {

// The orders the app server refused for good (a 4xx reply other than 408 and 429): posting them
// again is no use, so instead of being posted for ever, or holding up the orders behind them,
// they are set aside in "orders/refused.json", kept there and never erased, for someone to look
// into. Main thread only.
class RefusedOrders {
public:
    // Adds the order with the status of the refusal, once (an order already there is not added
    // again), and logs a warning naming its transaction and the status. False (logged) when the
    // file could not be written: the caller keeps the order where it was.
    static bool setAside(OrderRoute route, const nlohmann::json& record, long statusCode);
    // The orders set aside, oldest first: each with "route", "record" and "status".
    static nlohmann::json all();
    static std::filesystem::path file();
};

} // namespace zembu
