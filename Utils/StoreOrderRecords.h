#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zembu {

// The order record of each store transaction that has been posted and is not finished yet, kept
// in "orders/store-records.json" under its transaction id. A record is built once, before the
// first post of its transaction, and every later post sends it unchanged: rebuilt later, it could
// carry another device id (the advertising identifier made afresh), and the app server would keep
// the one purchase twice. Main thread only.
class StoreOrderRecords {
public:
    // The record kept for the transaction; absent when none is.
    static std::optional<nlohmann::json> recordOf(const std::string& transactionId);
    // Keeps the transaction's record; false (logged) when the file could not be written.
    static bool keep(const std::string& transactionId, const nlohmann::json& record);
    // Once the transaction is finished.
    static void forget(const std::string& transactionId);
    static std::filesystem::path file();
};

} // namespace zembu
