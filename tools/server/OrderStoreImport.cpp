#include "tools/server/OrderStore.h"

#include "platform/foundation/JsonFile.h"
#include "platform/foundation/RegularFile.h"
#include "platform/json/ShallowJson.h"
#include "tools/server/ServerLog.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <variant>

namespace zembu {

namespace {

// What an earlier version wrote for each order; anything else would be served wrongly, so it stops
// start-up rather than be taken in or set aside.
bool isTakenOrder(const nlohmann::json& order) {
    return std::holds_alternative<OrderRecord>(OrderRecord::parseTaken(order)) && order.contains("status") &&
           order["status"].is_number_integer() && order.contains("create_time") &&
           order["create_time"].is_string() && (!order.contains("path") || order["path"].is_string());
}

std::filesystem::path importedName(const std::filesystem::path& file) {
    auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
    auto renamed = file;
    renamed += ".imported-" + std::to_string(stamp);
    return renamed;
}

} // namespace

void OrderStore::importEarlierOrders(const std::filesystem::path& file) {
    // Read once, without waiting: a named pipe or a device here must stop start-up, not hang it.
    auto contents = RegularFile::read(file);
    if (auto* failure = std::get_if<RegularFile::Failure>(&contents)) {
        if (failure->fault == RegularFile::Fault::Missing)
            return;
        throw UnusableFolder("cannot read the earlier orders file " + file.string() + ": " + failure->reason +
                             "; move it away to start afresh");
    }
    auto parsed = ShallowJson::parse(std::get<std::string>(contents));
    if (auto* refusal = std::get_if<ShallowJson::Refusal>(&parsed)) {
        JsonFile::setAside(file, refusal->reason);
        return;
    }
    const auto& document = std::get<nlohmann::json>(parsed);
    auto orders = document.is_object() ? document.find("orders") : document.end();
    bool wellFormed = orders != document.end() && orders->is_array() &&
                      std::all_of(orders->begin(), orders->end(), isTakenOrder);
    if (!wellFormed)
        throw std::runtime_error(file.string() +
                                 " does not hold the server's orders; move it away to start afresh");

    // One transaction: all or none. An order kept already (a file taken in before it could be
    // renamed, or a repeat within the file) is left as it is.
    std::lock_guard lock(m_mutex);
    execute("BEGIN IMMEDIATE");
    int added = 0;
    for (const auto& order : *orders) {
        Stamp stamp{order.value("path", ""), order["status"].get<std::int64_t>(), order["create_time"]};
        if (!insert(std::get<OrderRecord>(OrderRecord::parseTaken(order)), stamp)) {
            execute("ROLLBACK");
            throw std::runtime_error("the orders of " + file.string() + " could not be taken in");
        }
        added += sqlite3_changes(m_database.get());
    }
    execute("COMMIT");

    std::error_code error;
    auto renamed = importedName(file);
    std::filesystem::rename(file, renamed, error);
    serverLog.info(
        "took in " + std::to_string(added) + " of the " + std::to_string(orders->size()) + " orders of " +
        file.string() +
        (error ? "; it could not be renamed: " + error.message() : "; it is kept as " + renamed.string()));
}

} // namespace zembu
