/*
 * Builds the two order values every channel shares: the order number, which is the formatted local
 * time followed by the suffix, and the fields object that travels as BeeCloud's optional data and
 * Ipaynow's reserved text.
 */
#include "Utils/PaymentOrder.h"

namespace zembu {

std::string PaymentOrder::orderNumber(const LocalTimeFormatter& formatter, double secondsSinceEpoch,
                                      std::int64_t suffix) {
    // Plain concatenation, so the length holds only for a three-digit suffix.
    return formatter.string(secondsSinceEpoch) + std::to_string(suffix);
}

nlohmann::json PaymentOrder::fields(const std::string& account, CardProductId productId,
                                    const std::string& deviceId) {
    return {
        {"account", account},
        {"card_type", rawValue(zembu::cardType(productId))},
        {"product_id", std::string(rawValue(productId))},
        {"balance", price(productId)},
        {"count", count(productId)},
        {"device_id", deviceId},
    };
}

} // namespace zembu
