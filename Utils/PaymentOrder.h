#pragma once

#include "Utils/CardProductId.h"
#include "Utils/LocalTimeFormatter.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace zembu {

class UIViewController;

// One payment as the coordinator hands it to a channel. Lives as long as the channel's start and
// the callbacks that it arranges.
struct PaymentOrder {
    std::string account; // as given to `pay`, unchanged
    CardProductId productId = CardProductId::QQQuan;
    // The local time as "yyyyMMddHHmmss" and a three-digit random suffix: 17 characters. The
    // BeeCloud bill number and the Ipaynow merchant order number.
    std::string orderNo;
    // "account", "card_type", "product_id", "balance" (yuan), "count", "device_id".
    nlohmann::json orderFields;
    // The key window's root view controller when `pay` was called; null without a key window.
    std::shared_ptr<UIViewController> presentingViewController;
    // The order number's formatter ("yyyyMMddHHmmss").
    std::shared_ptr<const LocalTimeFormatter> dateFormatter;

    CardType cardType() const { return zembu::cardType(productId); }

    static constexpr const char* OrderNumberDatePattern = "yyyyMMddHHmmss";

    // The order number of a moment and a suffix.
    static std::string orderNumber(const LocalTimeFormatter& formatter, double secondsSinceEpoch,
                                   std::int64_t suffix);
    static nlohmann::json fields(const std::string& account, CardProductId productId,
                                 const std::string& deviceId);
};

} // namespace zembu
