/*
 * Builds the payment channels' amount and pay texts and the Bmob result message, each worked out
 * from its arguments alone, with no shared state.
 */
#include "Utils/PaymentTexts.h"

namespace zembu {

std::string PaymentTexts::beeCloudTotalFee(std::int64_t priceInYuan) {
    return std::to_string(priceInYuan * 100);
}

std::string PaymentTexts::ipaynowOrderAmount(std::int64_t priceInYuan) {
    return std::to_string(priceInYuan) + "00";
}

// The signature type is fixed as MD5; the signature itself comes in from the caller, already made.
std::string PaymentTexts::ipaynowPayText(const std::string& preSignText, const std::string& signature) {
    return preSignText + "&mhtSignature=" + signature + "&mhtSignType=MD5";
}

// Any code other than the three listed gets the unknown-error text.
std::string PaymentTexts::bmobFailureMessage(int code) {
    switch (code) {
    case 4000:
        return "订单支付失败";
    case 6001:
        return "用户中途取消";
    case 6002:
        return "网络连接出错";
    default:
        return "未知错误";
    }
}

} // namespace zembu
