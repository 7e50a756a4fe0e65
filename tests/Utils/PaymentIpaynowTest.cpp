/*
 * Checks the Ipaynow channel end to end against the fixture's server. The app builds a pre-sign
 * text from the order, has the server sign it at signPath, registers the product with the plug-in,
 * and hands the payment to the payment app. SetUp makes "ipaynow" the only online payment, so
 * PurchaseType::Alipay is routed to Ipaynow. The other tests check that a failed sign request, or
 * order fields that are not UTF-8, stop the payment without an alert and log the reason, read from
 * captured stderr.
 */
#include "PaymentFixture.h"

#include "Utils/DeviceManager.h"
#include "Utils/Log.h"

#include <regex>

namespace zembu {
namespace {

class PaymentIpaynowTest : public testing::PaymentFixture {
protected:
    void SetUp() override {
        PaymentFixture::SetUp();
        // With this online list, channelFor maps the Alipay purchase type to Ipaynow, as
        // PaymentManagerTest shows.
        setOnlinePayments({"ipaynow"});
    }

    // The sign route ends with the app id.
    static std::string signPath() { return "/api/v1/purchase/ipaynow_sign/" + IpaynowAppID(); }
};

TEST_F(PaymentIpaynowTest, ServerSignsTheEscapedPreSignTextAndThePlugInPaysWithIt) {
    setUpLogger();
    ::testing::internal::CaptureStderr();
    pay("12345", CardProductId::QQZan4000, PurchaseType::Alipay);
    // The hand-over to the payment app is the last step checked, so stderr is read only after it,
    // with the logged pay data in it.
    bool paid = runUntil([] { return !PaymentApp::handOvers().empty(); });
    auto logged = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(paid) << logged;

    ASSERT_EQ(IpaynowPlugin::registeredProducts().size(), 1u);
    auto registered = IpaynowPlugin::registeredProducts()[0];
    EXPECT_EQ(registered.productId, "4000zan");
    EXPECT_EQ(registered.quantity, 1);
    // 17 characters: the local date-time plus a three-digit suffix, as PaymentOrderTest checks.
    EXPECT_EQ(registered.orderNo.size(), 17u);

    auto fields = nlohmann::json{
        {"account", "12345"}, {"card_type", 100}, {"product_id", "4000zan"},
        {"balance", 12},      {"count", 4000},    {"device_id", DeviceManager::sharedManager().deviceId()}};
    // The exact text the server must be asked to sign. 12 yuan appears as 1200 fen, mhtReserved
    // carries the order fields as dumped JSON, and the start time assumes the fixture's pinned
    // time zone.
    std::string preSignText =
        "appId=" + IpaynowAppID() +
        "&consumerId=12345&consumerName=QQ账号&mhtCharset=UTF-8&mhtCurrencyType=156"
        "&mhtOrderAmt=1200&mhtOrderDetail=4000名片赞 (¥12)&mhtOrderName=4000名片赞 (¥12)"
        "&mhtOrderNo=" +
        registered.orderNo +
        "&mhtOrderStartTime=20160105163000&mhtOrderTimeOut=3600&mhtOrderType=01"
        "&mhtReserved=" +
        fields.dump() + "&notifyUrl=" + ServerBaseURL() +
        "/api/v1/purchase/ipaynow_callback&payChannelType=12";
    auto signs = received(signPath());
    ASSERT_EQ(signs.size(), 1u);
    EXPECT_EQ(signs[0]["sign_text"], preSignText);
    std::string body = signs[0]["body"];
    // The body is the percent-escaped text; the next checks pin how the separators, the non-ASCII
    // account label and the server URL are escaped.
    EXPECT_EQ(body, "sign_data=" + NSURL::percentEscape(preSignText));
    EXPECT_TRUE(body.starts_with("sign_data=appId%3D")) << body;
    EXPECT_NE(body.find("%26consumerName%3DQQ%E8%B4%A6%E5%8F%B7%26"), std::string::npos) << body;
    EXPECT_NE(body.find("%3A%2F%2F127.0.0.1%3A"), std::string::npos) << body;

    const auto& handOver = PaymentApp::handOvers()[0];
    EXPECT_EQ(handOver.returnScheme, IpaynowScheme());
    EXPECT_EQ(handOver.orderNumber, registered.orderNo);
    EXPECT_EQ(handOver.amount, "1200");

    std::smatch payData;
    // The logged pay data must be the pre-sign text followed by a 32-hex MD5 signature and the
    // sign type.
    ASSERT_TRUE(std::regex_search(logged, payData, std::regex("payData: (.*)\n"))) << logged;
    std::string payText = payData[1];
    EXPECT_TRUE(payText.starts_with(preSignText + "&mhtSignature=")) << payText;
    EXPECT_TRUE(std::regex_match(payText.substr(preSignText.size()),
                                 std::regex("&mhtSignature=[0-9a-f]{32}&mhtSignType=MD5")))
        << payText;

    // Lets the payment app come back through the URL scheme; the outcome must raise no alert and
    // send no further request.
    loop().runFor(PaymentApp::ReturnDelay + 0.5);
    settle();
    EXPECT_TRUE(shownAlerts().empty()) << "the outcome goes to the server, not to the user";
    EXPECT_EQ(received().size(), 1u) << "the app posts nothing else";
}

TEST_F(PaymentIpaynowTest, FreeProductIsPricedAsThreeZeros) {
    pay("12345", CardProductId::QQQuanRate, PurchaseType::Alipay);
    ASSERT_TRUE(runUntil([&] { return receivedCount(1, signPath()); }));
    std::string text = received(signPath())[0]["sign_text"];
    EXPECT_NE(text.find("&mhtOrderAmt=000&"), std::string::npos) << text;
}

// Each way the sign request can fail stops the payment before the hand-over, logs a line that
// tells which failure it was, and shows no alert.
TEST_F(PaymentIpaynowTest, NoPaymentWithoutASignature) {
    struct Case {
        const char* fault; // null: the server is down
        const char* why;
        const char* logged; // how the app tells the sign request's end
    };
    const Case cases[] = {
        {"html", "the reply is not JSON", "Error Domain=NSCocoaErrorDomain Code=3840"},
        {"drop", "the connection closes without a reply", "Error Domain=NSURLErrorDomain Code=-1005"},
        {"json500", "the reply holds no signature", "the sign reply has no signature under \"data\""},
        {nullptr, "nobody answers", "Error Domain=NSURLErrorDomain Code=-1004"},
    };
    for (const auto& [fault, why, expectedLine] : cases) {
        SCOPED_TRACE(why);
        // Clears earlier hand-overs so each case checks only its own.
        PaymentApp::reset();
        std::size_t signs = 0;
        if (fault) {
            server->setFault(fault);
            // Counted before paying, so the wait below is for this case's own sign request.
            signs = received(signPath()).size();
        } else {
            // This is the last case, so no later case meets the stopped server.
            server->stop();
        }
        setUpLogger();
        ::testing::internal::CaptureStderr();
        pay("12345", CardProductId::QQQuan, PurchaseType::Alipay);
        // With the server down no request is logged, so only the faulted cases wait for one.
        if (fault)
            ASSERT_TRUE(runUntil([&] { return receivedCount(signs + 1, signPath()); }));
        settle();
        // Runs past the payment app's return delay, so any hand-over would have been recorded by
        // now.
        loop().runFor(PaymentApp::ReturnDelay + 0.5);
        auto logged = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(logged.find(expectedLine), std::string::npos) << logged;
        EXPECT_TRUE(PaymentApp::handOvers().empty());
        EXPECT_TRUE(shownAlerts().empty());
    }
}

// With the order fields' bytes replaced, the service would tell the server of another order.
TEST_F(PaymentIpaynowTest, NoPaymentForOrderFieldsThatAreNotUtf8) {
    setUpLogger();
    ::testing::internal::CaptureStderr();
    // A byte that cannot be UTF-8 in the account must stop the order before any request or plug-in
    // registration.
    pay("12345\xFF", CardProductId::QQZan4000, PurchaseType::Alipay);
    settle();
    loop().runFor(PaymentApp::ReturnDelay + 0.5);
    auto logged = ::testing::internal::GetCapturedStderr();

    EXPECT_TRUE(received(signPath()).empty()) << "nothing asked of the server";
    EXPECT_TRUE(IpaynowPlugin::registeredProducts().empty());
    EXPECT_TRUE(PaymentApp::handOvers().empty());
    std::smatch line;
    EXPECT_TRUE(std::regex_search(
        logged, line,
        std::regex("no Ipaynow payment: the fields of order [0-9]{17} hold text that is not UTF-8\n")))
        << logged;
    // The log line names the order number but must not contain the account.
    EXPECT_EQ(line.str().find("12345"), std::string::npos) << "the account is not logged";
    EXPECT_TRUE(shownAlerts().empty());
}

} // namespace
} // namespace zembu
