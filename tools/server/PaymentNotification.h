#pragma once

#include "tools/server/OrderRecord.h"

#include <string>
#include <string_view>
#include <variant>

namespace zembu {

// A payment service's word that an order is paid, checked before the server keeps the order:
// Ipaynow's notification, a signed form, and BeeCloud's webhook, a signed JSON object. Both carry
// the app's order fields ("device_id", "card_type", "account", "balance", "count") under the
// service's own order number, which becomes the order's transaction id. Either is taken only for a
// product of the catalogue (its card type and count at its price as the balance), paid in full: the
// service's amount is that price in fen.
class PaymentNotification {
public:
    struct Refusal {
        int status;         // 401 for a missing or wrong signature, 400 for anything else
        std::string reason; // never holds a secret
    };
    using Checked = std::variant<OrderRecord, Refusal>;

    // Every field but "signature" and "signType", sorted by name, written name=value with the
    // unescaped values and joined by "&", is signed as the server signs pre-sign texts
    // (IpaynowSigner) with `signSecret`. A paid order ("transStatus" A001) of the merchant `appId`;
    // the order fields are the JSON object "mhtReserved", the order number "mhtOrderNo", the amount
    // "mhtOrderAmt" (the price in yuan followed by "00").
    static Checked fromIpaynow(std::string_view formBody, const std::string& appId,
                               const std::string& signSecret);

    // `signature` is the lower-case hex HMAC-SHA256 of the body's bytes under `masterSecret`. A paid
    // bill ("trade_success" true) of the app `appId`; the order fields are the object "optional",
    // the order number "bill_no", the amount "total_fee" (an integer of fen).
    static Checked fromBeeCloud(std::string_view body, std::string_view signature, const std::string& appId,
                                const std::string& masterSecret);
};

} // namespace zembu
