/*
 * Keeps each transaction's order record in one JSON file. Every call reads the whole file, and a
 * change writes the whole file back, so nothing is cached between calls.
 */
#include "Utils/StoreOrderRecords.h"

#include "Utils/Log.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/foundation/JsonFile.h"

namespace zembu {

namespace {

// A damaged file, or record, is set aside by the loading; its transactions get records built afresh.
nlohmann::json loadRecords() {
    // Entries that are not objects fail isEntry and are not returned, so recordOf finds no record
    // for their transactions.
    auto stored = JsonFile::loadCollection(
        StoreOrderRecords::file(), {.key = "records",
                                    .type = nlohmann::json::value_t::object,
                                    .isEntry = [](const auto& record) { return record.is_object(); }});
    // With no readable file the records are an empty object, so every lookup simply misses.
    return stored.is_null() ? nlohmann::json::object() : stored["records"];
}

bool saveRecords(const nlohmann::json& records) {
    return JsonFile::save(StoreOrderRecords::file(), {{"records", records}});
}

} // namespace

std::filesystem::path StoreOrderRecords::file() {
    return DataDirectory::path() / "orders" / "store-records.json";
}

std::optional<nlohmann::json> StoreOrderRecords::recordOf(const std::string& transactionId) {
    auto records = loadRecords();
    auto found = records.find(transactionId);
    if (found == records.end())
        return std::nullopt;
    return *found;
}

bool StoreOrderRecords::keep(const std::string& transactionId, const nlohmann::json& record) {
    auto records = loadRecords();
    // A record already kept under the same id is replaced, not merged.
    records[transactionId] = record;
    if (saveRecords(records))
        return true;
    log.error("the order record of transaction " + transactionId + " could not be kept");
    return false;
}

void StoreOrderRecords::forget(const std::string& transactionId) {
    auto records = loadRecords();
    // When there is nothing to remove, the file is not written at all.
    if (records.erase(transactionId) == 0)
        return;
    // Left behind, the record only takes a little room: its transaction is finished.
    if (!saveRecords(records))
        log.warning("the order record of finished transaction " + transactionId + " could not be removed");
}

} // namespace zembu
