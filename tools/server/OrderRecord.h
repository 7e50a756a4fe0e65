#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

namespace zembu {

// One order as the server keeps it: the six members of an order post's plain text. Other members
// of a document are ignored.
struct OrderRecord {
    // Why a document is not an order record.
    struct Rejection {
        std::string reason;
    };
    using Parsed = std::variant<OrderRecord, Rejection>;

    // An order post's plain text: "device_id", "card_type", "account", "n_balance", "n_count" and
    // "transaction_id", each of its JSON type; the card type one of the catalogue's, the balance
    // and the count not negative.
    static Parsed parse(const nlohmann::json& document);
    // The order fields that a payment service carries for the app ("device_id", "card_type",
    // "account", "balance", "count"), under the service's own transaction id; checked as `parse`.
    static Parsed fromPaymentFields(const nlohmann::json& fields, const std::string& transactionId);
    // An order that an earlier run took: the members of `parse`, of their types, not checked
    // against the catalogue again.
    static Parsed parseTaken(const nlohmann::json& document);

    bool operator==(const OrderRecord&) const = default;

    std::string deviceId;
    std::int64_t cardType = 0;
    std::string account;
    std::int64_t nBalance = 0;
    std::int64_t nCount = 0;
    std::string transactionId;
};

} // namespace zembu
