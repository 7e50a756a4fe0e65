/*
 * Reads orders from JSON documents into OrderRecord. readOrderFields takes the five members every
 * source shares, under the amount names of app posts or of payment fields. The transaction id is
 * then read from the post or set from the caller. checkedAgainstCatalogue then checks the card
 * type and that the amounts are not negative; parseTaken skips this check, while parse and
 * fromPaymentFields apply it. Each step stops at its first problem, with a reason that names the
 * member as that source writes it.
 */
#include "tools/server/OrderRecord.h"

#include "Utils/CardType.h"

#include <limits>
#include <optional>

namespace zembu {

namespace {

// The names of the amounts, which differ between the app's order posts and the payment services'
// order fields.
struct AmountNames {
    std::string balance;
    std::string count;
};
// Passing one of these keeps both the reading and the rejection reasons in the source's own names,
// so a negative balance is reported as "n_balance" for a post and as "balance" for payment fields.
const AmountNames PostedAmounts{"n_balance", "n_count"};
const AmountNames PaymentAmounts{"balance", "count"};

// Integers only: 6.0 or "6" is not a price or a count.
bool readInteger(const nlohmann::json& document, const std::string& key, std::int64_t& into) {
    auto found = document.find(key);
    if (found == document.end() || !found->is_number_integer())
        return false;
    // An unsigned value above the int64 maximum, such as 2^63, is refused instead of wrapping to a
    // negative number.
    if (found->is_number_unsigned() &&
        found->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
        return false;
    into = found->get<std::int64_t>();
    return true;
}

bool readString(const nlohmann::json& document, const std::string& key, std::string& into) {
    auto found = document.find(key);
    if (found == document.end() || !found->is_string())
        return false;
    into = found->get<std::string>();
    return true;
}

// Reads every member but the transaction id into `record`; the reason when one is missing or of
// another type.
std::optional<std::string> readOrderFields(const nlohmann::json& document, const AmountNames& amounts,
                                           OrderRecord& record) {
    // Members are read in a fixed order and the first missing or mistyped one is reported.
    // `record` keeps whatever was read before it.
    if (!document.is_object())
        return "the record is not a JSON object";
    if (!readString(document, "device_id", record.deviceId))
        return "\"device_id\" must be a string";
    if (!readInteger(document, "card_type", record.cardType))
        return "\"card_type\" must be an integer";
    if (!readString(document, "account", record.account))
        return "\"account\" must be a string";
    if (!readInteger(document, amounts.balance, record.nBalance))
        return "\"" + amounts.balance + "\" must be an integer";
    if (!readInteger(document, amounts.count, record.nCount))
        return "\"" + amounts.count + "\" must be an integer";
    return std::nullopt;
}

OrderRecord::Parsed checkedAgainstCatalogue(const OrderRecord& record, const AmountNames& amounts) {
    // The range checks come after all members are read, so a mistyped member is reported before an
    // unknown card type.
    if (!cardTypeWithRawValue(record.cardType))
        return OrderRecord::Rejection{"\"card_type\" " + std::to_string(record.cardType) +
                                      " is not a service of the catalogue"};
    if (record.nBalance < 0)
        return OrderRecord::Rejection{"\"" + amounts.balance + "\" must not be negative"};
    if (record.nCount < 0)
        return OrderRecord::Rejection{"\"" + amounts.count + "\" must not be negative"};
    return record;
}

} // namespace

OrderRecord::Parsed OrderRecord::parseTaken(const nlohmann::json& document) {
    OrderRecord record;
    if (auto problem = readOrderFields(document, PostedAmounts, record))
        return Rejection{*problem};
    if (!readString(document, "transaction_id", record.transactionId))
        return Rejection{"\"transaction_id\" must be a string"};
    return record;
}

OrderRecord::Parsed OrderRecord::parse(const nlohmann::json& document) {
    auto parsed = parseTaken(document);
    if (auto* record = std::get_if<OrderRecord>(&parsed))
        return checkedAgainstCatalogue(*record, PostedAmounts);
    return parsed;
}

OrderRecord::Parsed OrderRecord::fromPaymentFields(const nlohmann::json& fields,
                                                   const std::string& transactionId) {
    OrderRecord record;
    if (auto problem = readOrderFields(fields, PaymentAmounts, record))
        return Rejection{*problem};
    // A "transaction_id" member inside `fields` is never read; the service's id given by the
    // caller is used instead.
    record.transactionId = transactionId;
    return checkedAgainstCatalogue(record, PaymentAmounts);
}

} // namespace zembu
