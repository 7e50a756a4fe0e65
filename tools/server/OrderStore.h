#pragma once

#include "tools/server/OrderRecord.h"

#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

namespace zembu {

// The orders the server has taken, kept in one JSON file that is rewritten atomically on every
// order, so that a stop at any moment loses nothing that was acknowledged. Safe from any thread.
class OrderStore {
public:
    // Loads what an earlier run kept. A damaged file is set aside and the store starts empty; a
    // readable file of another shape stops start-up (std::runtime_error) rather than be overwritten.
    explicit OrderStore(std::filesystem::path file);

    // Keeps the order, stamped with the time now; `path` is the route it came to. False when it
    // could not be written, and then it is not kept.
    bool add(const OrderRecord& record, const std::string& path, int status);

    // The records rows of one device, newest first: "account", "type", "n_count", "status",
    // "create_time".
    nlohmann::json rowsFor(const std::string& deviceId) const;

private:
    std::filesystem::path m_file;
    mutable std::mutex m_mutex;
    nlohmann::json m_orders = nlohmann::json::array(); // oldest first
};

} // namespace zembu
