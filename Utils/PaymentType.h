#pragma once

#include <string_view>

namespace zembu {

// The payment channels that the online parameters may enable.
enum class PaymentType { IPaynow, Apple, Bmob, Alipay };

// "ipaynow", "apple", "bmob", "alipay", compared exactly; any other name gives Apple.
PaymentType paymentTypeWithName(std::string_view name);

// The user's choice on the payment-method switch: Apple in-app purchase, or (Alipay) whichever
// other channel the online parameters choose.
enum class PurchaseType { Alipay, Apple };

} // namespace zembu
