#include "Utils/RefusedOrders.h"

#include "Utils/Log.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/foundation/JsonFile.h"

#include <algorithm>

namespace zembu {

std::filesystem::path RefusedOrders::file() {
    return DataDirectory::path() / "orders" / "refused.json";
}

nlohmann::json RefusedOrders::all() {
    // A damaged file, or order, is set aside by the loading, not overwritten: nothing set aside is lost.
    auto stored = JsonFile::loadCollection(file(), {.key = "orders"});
    return stored.is_null() ? nlohmann::json::array() : stored["orders"];
}

bool RefusedOrders::setAside(OrderRoute route, const nlohmann::json& record, long statusCode) {
    auto transactionId = NetworkManager::transactionIdOf(record);
    auto orders = all();
    auto path = std::string(pathOf(route));
    // Already there when the process ended before the order left its queue.
    bool known = std::any_of(orders.begin(), orders.end(), [&](const nlohmann::json& order) {
        return order.is_object() && order.value("route", "") == path &&
               order.value("record", nlohmann::json()) == record;
    });
    if (!known) {
        orders.push_back({{"route", path}, {"record", record}, {"status", statusCode}});
        if (!JsonFile::save(file(), {{"orders", orders}})) {
            log.error("the order of transaction " + transactionId + ", refused for good (status " +
                      std::to_string(statusCode) + "), could not be set aside; it stays where it was");
            return false;
        }
    }
    log.warning("the app server refused the order of transaction " + transactionId + " for good (status " +
                std::to_string(statusCode) + "); set aside in " + file().string() + ", not posted again");
    return true;
}

} // namespace zembu
