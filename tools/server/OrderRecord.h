#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

namespace zembu {

// The plain text of an order post: one JSON object with exactly these six members, each of its
// JSON type. Other members are ignored.
struct OrderRecord {
    // Why a decrypted body is not an order record.
    struct Rejection {
        std::string reason;
    };

    static std::variant<OrderRecord, Rejection> parse(const nlohmann::json& document);

    std::string deviceId;
    std::int64_t cardType = 0;
    std::string account;
    std::int64_t nBalance = 0;
    std::int64_t nCount = 0;
    std::string transactionId;
};

} // namespace zembu
