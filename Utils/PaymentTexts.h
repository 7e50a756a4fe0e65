#pragma once

#include <cstdint>
#include <string>

namespace zembu {

// The texts the payment channels send and show, worked out from their inputs alone.
class PaymentTexts {
public:
    PaymentTexts() = delete;

    // The BeeCloud total fee: the price in fen, in decimal (6 yuan → "600", 0 → "0").
    static std::string beeCloudTotalFee(std::int64_t priceInYuan);
    // The Ipaynow order amount: the price in yuan followed by "00" (6 → "600", 0 → "000").
    static std::string ipaynowOrderAmount(std::int64_t priceInYuan);

    // What the Ipaynow plug-in pays with: the unescaped pre-sign text with the signature appended.
    static std::string ipaynowPayText(const std::string& preSignText, const std::string& signature);

    static constexpr const char* PaymentResultTitle = "支付结果";
    static constexpr const char* PaymentResultButton = "关闭";
    static constexpr const char* BmobSuccessMessage = "支付成功";
    // The message for a Bmob payment's failure code (the payment app's result status).
    static std::string bmobFailureMessage(int code);
};

} // namespace zembu
