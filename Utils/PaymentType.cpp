/*
 * Maps a channel name to its PaymentType by exact comparison; any unmatched name, "apple"
 * included, falls through to Apple.
 */
#include "Utils/PaymentType.h"

namespace zembu {

PaymentType paymentTypeWithName(std::string_view name) {
    if (name == "ipaynow")
        return PaymentType::IPaynow;
    if (name == "bmob")
        return PaymentType::Bmob;
    if (name == "alipay")
        return PaymentType::Alipay;
    return PaymentType::Apple;
}

} // namespace zembu
