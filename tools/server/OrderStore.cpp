#include "tools/server/OrderStore.h"

#include "platform/foundation/JsonFile.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <stdexcept>

namespace zembu {

namespace {

// ISO 8601 in UTC with a "Z", the form the records tab parses: 2016-01-05T08:30:00Z.
std::string isoTimeNow() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[sizeof "2016-01-05T08:30:00Z"];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// What `add` writes; anything else in the file would be served wrongly, so it stops start-up.
bool isStoredOrder(const nlohmann::json& order) {
    return std::holds_alternative<OrderRecord>(OrderRecord::parse(order)) && order.contains("status") &&
           order["status"].is_number_integer() && order.contains("create_time") &&
           order["create_time"].is_string();
}

} // namespace

OrderStore::OrderStore(std::filesystem::path file) : m_file(std::move(file)) {
    auto document = JsonFile::load(m_file);
    if (document.is_null())
        return;
    auto orders = document.is_object() ? document.find("orders") : document.end();
    bool wellFormed = orders != document.end() && orders->is_array() &&
                      std::all_of(orders->begin(), orders->end(), isStoredOrder);
    if (!wellFormed)
        throw std::runtime_error(m_file.string() +
                                 " does not hold the server's orders; move it away to start afresh");
    m_orders = *orders;
}

bool OrderStore::add(const OrderRecord& record, const std::string& path, int status) {
    nlohmann::json order = {
        {"device_id", record.deviceId},
        {"card_type", record.cardType},
        {"account", record.account},
        {"n_balance", record.nBalance},
        {"n_count", record.nCount},
        {"transaction_id", record.transactionId},
        {"path", path},
        {"status", status},
        {"create_time", isoTimeNow()},
    };
    std::lock_guard lock(m_mutex);
    m_orders.push_back(std::move(order));
    if (JsonFile::save(m_file, {{"orders", m_orders}}))
        return true;
    m_orders.erase(m_orders.end() - 1);
    return false;
}

nlohmann::json OrderStore::rowsFor(const std::string& deviceId) const {
    auto rows = nlohmann::json::array();
    std::lock_guard lock(m_mutex);
    for (auto order = m_orders.rbegin(); order != m_orders.rend(); ++order) {
        if (order->value("device_id", "") != deviceId)
            continue;
        rows.push_back({
            {"account", order->value("account", "")},
            {"type", order->value("card_type", 0)},
            {"n_count", order->value("n_count", 0)},
            {"status", order->value("status", 0)},
            {"create_time", order->value("create_time", "")},
        });
    }
    return rows;
}

} // namespace zembu
