#include "tools/server/OrderRecord.h"

#include <limits>

namespace zembu {

namespace {

// Integers only: 6.0 or "6" is not a price or a count.
bool readInteger(const nlohmann::json& document, const char* key, std::int64_t& into) {
    auto found = document.find(key);
    if (found == document.end() || !found->is_number_integer())
        return false;
    if (found->is_number_unsigned() &&
        found->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return false;
    into = found->get<std::int64_t>();
    return true;
}

bool readString(const nlohmann::json& document, const char* key, std::string& into) {
    auto found = document.find(key);
    if (found == document.end() || !found->is_string())
        return false;
    into = found->get<std::string>();
    return true;
}

} // namespace

std::variant<OrderRecord, OrderRecord::Rejection> OrderRecord::parse(const nlohmann::json& document) {
    if (!document.is_object())
        return Rejection{"the record is not a JSON object"};
    OrderRecord record;
    if (!readString(document, "device_id", record.deviceId))
        return Rejection{"\"device_id\" must be a string"};
    if (!readInteger(document, "card_type", record.cardType))
        return Rejection{"\"card_type\" must be an integer"};
    if (!readString(document, "account", record.account))
        return Rejection{"\"account\" must be a string"};
    if (!readInteger(document, "n_balance", record.nBalance))
        return Rejection{"\"n_balance\" must be an integer"};
    if (!readInteger(document, "n_count", record.nCount))
        return Rejection{"\"n_count\" must be an integer"};
    if (!readString(document, "transaction_id", record.transactionId))
        return Rejection{"\"transaction_id\" must be a string"};
    return record;
}

} // namespace zembu
