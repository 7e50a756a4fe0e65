/*
 * Checks the texts the payment channels build: fen amounts as BeeCloud and Ipaynow each write
 * them, the platform percent-escaping applied to the Ipaynow pre-sign text, the pay text that
 * appends the signature and the sign type, and the Bmob failure messages by result code.
 */
#include "Utils/PaymentTexts.h"
#include "platform/foundation/NSURL.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

TEST(PaymentTextsTest, AmountsAreFenAsEachServiceWritesThem) {
    struct Case {
        std::int64_t yuan;
        const char* beeCloudTotalFee;
        const char* ipaynowOrderAmount;
    };
    const Case cases[] = {
        {6, "600", "600"},
        {12, "1200", "1200"},
        {18, "1800", "1800"},
        {0, "0", "000"},
    };
    // Yuan times 100 gives fen, e.g. 12 gives 1200. The two services differ only at zero, where
    // Ipaynow writes three zeros and BeeCloud a single one.
    for (const auto& [yuan, totalFee, orderAmount] : cases) {
        EXPECT_EQ(PaymentTexts::beeCloudTotalFee(yuan), totalFee) << yuan;
        EXPECT_EQ(PaymentTexts::ipaynowOrderAmount(yuan), orderAmount) << yuan;
    }
}

// The Ipaynow channel escapes its pre-sign text with the platform's percent-escaping.
TEST(PaymentTextsTest, PreSignTextEscapingKeepsOnlyUnreservedAscii) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    const Case cases[] = {
        {"appId=1&mhtOrderNo=2", "appId%3D1%26mhtOrderNo%3D2"},
        {"http://127.0.0.1:8080/api", "http%3A%2F%2F127.0.0.1%3A8080%2Fapi"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"QQ账号", "QQ%E8%B4%A6%E5%8F%B7"},
        {"¥", "%C2%A5"},
        {" !*'();:@&=+$,/?%#[]\"{}", "%20%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D%22%7B%7D"},
        {"", ""},
    };
    // Only ASCII letters, digits and -._~ stay as they are; every other byte, each UTF-8 byte of
    // non-ASCII text included, becomes %XX, and empty text stays empty.
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(NSURL::percentEscape(text), escaped) << text;
}

TEST(PaymentTextsTest, PayTextKeepsThePreSignTextAndEndsWithTheSignType) {
    // The signature and sign type follow the pre-sign text unescaped, with non-ASCII text kept as
    // it is.
    EXPECT_EQ(PaymentTexts::ipaynowPayText("appId=1&consumerName=QQ账号", "0123abcd"),
              "appId=1&consumerName=QQ账号&mhtSignature=0123abcd&mhtSignType=MD5");
}

TEST(PaymentTextsTest, BmobFailureMessagesByCode) {
    const std::pair<int, const char*> cases[] = {
        {4000, "订单支付失败"}, {6001, "用户中途取消"}, {6002, "网络连接出错"},
        {8000, "未知错误"},     {9000, "未知错误"},     {0, "未知错误"},
    };
    // Codes without a message of their own, 0 and 9000 among them, share the fallback message.
    for (const auto& [code, message] : cases)
        EXPECT_EQ(PaymentTexts::bmobFailureMessage(code), message) << code;
}

} // namespace
} // namespace zembu
