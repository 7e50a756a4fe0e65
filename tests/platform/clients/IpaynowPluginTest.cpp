/*
 * Tests IpaynowPlugin and IpaynowPreSignMessage. It covers the pre-sign text, each payment-app
 * outcome reported to an IpaynowPluginDelegate after the app's URL return, payments refused before
 * any hand-over, and which openURL returns are accepted. In IpaynowNotificationTest it covers the
 * form-encoded notification posted to the pay text's notifyUrl for paid orders. The plugin takes a
 * pay text of name=value pairs joined by "&", and the payment app receives its order number and
 * amount. Notification tests set a sign secret and pay against a LoopbackHttpServer, then read the
 * posted form, the file PaymentNotifier keeps and stderr.
 */
#include "PaymentClientFixture.h"
#include "platform/clients/ipaynow/IpaynowPreSignMessage.h"
#include "platform/crypto/Digest.h"
#include "platform/foundation/JsonFile.h"
#include "support/LoopbackHttpServer.h"
#include "support/ReadOnlyFolder.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <sstream>

namespace zembu {
namespace {

// One delegate call's arguments; in the expected values errorCode and errorInfo are nullopt only
// for success.
struct Result {
    IpaynowPayResult result;
    std::optional<std::string> errorCode;
    std::optional<std::string> errorInfo;
};

class ResultRecorder : public IpaynowPluginDelegate {
public:
    void ipaynowPluginResult_errorCode_errorInfo(IpaynowPayResult result,
                                                 const std::optional<std::string>& errorCode,
                                                 const std::optional<std::string>& errorInfo) override {
        results.push_back({result, errorCode, errorInfo});
        if (whenAnswered)
            whenAnswered();
    }
    std::vector<Result> results;
    std::function<void()> whenAnswered;
};

class IpaynowPluginTest : public testing::PaymentClientFixture {
protected:
    void SetUp() override {
        PaymentClientFixture::SetUp();
        appDelegate->channel = testing::RoutingAppDelegate::Channel::IPaynow;
    }

    // The payment app reads amount 1800 and the given order number from this text.
    static std::string payData(const std::string& orderNo) {
        return "appId=1450000000000001&mhtOrderAmt=1800&mhtOrderName=8000名片赞&mhtOrderNo=" + orderNo +
               "&mhtReserved={\"account\":\"12345\"}&mhtSignature=0123456789abcdef&mhtSignType=MD5";
    }

    std::shared_ptr<ResultRecorder> recorder = std::make_shared<ResultRecorder>();
};

TEST_F(IpaynowPluginTest, ThePreSignTextHoldsTheSetFieldsByNameUnescaped) {
    auto message = IpaynowPreSignMessage::create();
    // With no field set the text is empty, so an unset field adds nothing, not even a separator.
    EXPECT_EQ(message->generatePresignMessage(), "");
    message->payChannelType = "12";
    message->appId = "1450000000000001";
    message->mhtOrderAmt = "000";
    message->consumerId = "a&b=c/d";
    message->mhtReserved = "{\"count\":2000}";
    message->notifyUrl = "http://127.0.0.1:8080/api/v1/purchase/ipaynow_callback";
    // Set fields are sorted by name and joined with "&" without escaping. consumerId's own "&" and
    // "=" and the URL's ":" and "/" appear raw, and "000" is kept as given.
    EXPECT_EQ(message->generatePresignMessage(),
              "appId=1450000000000001&consumerId=a&b=c/d&mhtOrderAmt=000&mhtReserved={\"count\":2000}"
              "&notifyUrl=http://127.0.0.1:8080/api/v1/purchase/ipaynow_callback&payChannelType=12");
}

TEST_F(IpaynowPluginTest, EveryOutcomeOfThePaymentAppComesBackThroughTheAppsUrlHandOver) {
    struct Case {
        PaymentAppOutcome outcome;
        Result expected;
    };
    const Case cases[] = {
        {PaymentAppOutcome::Paid, {IpaynowPayResult::Success, std::nullopt, std::nullopt}},
        {PaymentAppOutcome::Cancelled, {IpaynowPayResult::Cancel, "6001", "用户中途取消"}},
        {PaymentAppOutcome::Failed, {IpaynowPayResult::Fail, "4000", "订单支付失败"}},
        {PaymentAppOutcome::Network, {IpaynowPayResult::Fail, "6002", "网络连接出错"}},
        {PaymentAppOutcome::Processing, {IpaynowPayResult::Unknown, "8000", "正在处理中"}},
    };
    int order = 0;
    for (const auto& [outcome, expected] : cases) {
        SCOPED_TRACE(int(expected.result));
        recorder->results.clear();
        PaymentApp::setOutcome(outcome);
        // Suffixes 0 to 4 give each case its own order number.
        auto orderNo = "2016010508300012" + std::to_string(order++);
        IpaynowPlugin::registerProduct_quantity_orderNo("8000zan", 1, orderNo);
        EXPECT_TRUE(IpaynowPlugin::payWithData_urlScheme_viewController_delegate(
            payData(orderNo), IpaynowScheme, nullptr, recorder));
        EXPECT_EQ(PaymentApp::handOvers().back().orderNumber, orderNo);
        EXPECT_EQ(PaymentApp::handOvers().back().amount, "1800");

        letThePaymentAppReturn();
        EXPECT_EQ(appDelegate->returns.back()->scheme(), IpaynowScheme);
        ASSERT_EQ(recorder->results.size(), 1u);
        EXPECT_EQ(recorder->results[0].result, expected.result);
        EXPECT_EQ(recorder->results[0].errorCode, expected.errorCode);
        EXPECT_EQ(recorder->results[0].errorInfo, expected.errorInfo);
    }
    // Registrations build up across payments; none of the five is dropped.
    EXPECT_EQ(IpaynowPlugin::registeredProducts().size(), 5u);
}

TEST_F(IpaynowPluginTest, APaymentThePluginCannotStartFailsLaterAndOpensNoPaymentApp) {
    // These are refused for a missing mhtSignature, an amount of 0 and an empty scheme. Each is
    // still answered later with Fail and code PE001.
    const std::pair<std::string, std::string> cases[] = {
        {"appId=1&mhtOrderAmt=1800&mhtOrderNo=1&mhtSignType=MD5", IpaynowScheme},             // no signature
        {"appId=1&mhtOrderAmt=0&mhtOrderNo=1&mhtSignature=x&mhtSignType=MD5", IpaynowScheme}, // no amount
        {payData("1"), ""},                                                                   // no scheme
    };
    for (const auto& [data, scheme] : cases)
        EXPECT_FALSE(
            IpaynowPlugin::payWithData_urlScheme_viewController_delegate(data, scheme, nullptr, recorder));
    EXPECT_TRUE(recorder->results.empty()) << "answered inside the payment call";

    // The failures are delivered on the turns this runs.
    letThePaymentAppReturn();
    ASSERT_EQ(recorder->results.size(), 3u);
    for (const auto& result : recorder->results) {
        EXPECT_EQ(result.result, IpaynowPayResult::Fail);
        EXPECT_EQ(result.errorCode, "PE001");
    }
    EXPECT_TRUE(PaymentApp::handOvers().empty());
}

TEST_F(IpaynowPluginTest, AReturnIsTakenOnlyForThePendingPaymentAndReportsTheServicesOutcome) {
    appDelegate->channel = testing::RoutingAppDelegate::Channel::Bmob; // returns are handed over below
    auto application = UIApplication::sharedApplication();
    // Builds a safepay return under IpaynowScheme that claims resultStatus 9000, and passes it
    // straight to the plugin's openURL handler.
    auto handOver = [&](const std::string& orderNo) {
        auto url = NSURL::URLWithString(std::string(IpaynowScheme) + "://safepay/?resultStatus=9000&orderNo=" + orderNo);
        return IpaynowPlugin::application_openURL_sourceApplication_annotation(*application, url, std::nullopt,
                                                                               nullptr);
    };
    // Nothing is pending before any payment, so any order number is refused.
    EXPECT_FALSE(handOver("42")) << "no payment pending";
    PaymentApp::setOutcome(PaymentAppOutcome::Cancelled);
    ASSERT_TRUE(IpaynowPlugin::payWithData_urlScheme_viewController_delegate(payData("20160105083000123"),
                                                                             IpaynowScheme, nullptr, recorder));
    letThePaymentAppReturn();
    EXPECT_FALSE(handOver("42")) << "another order";
    // Only the pending order's number is accepted, and only once. The result reflects the payment
    // app's recorded outcome.
    EXPECT_TRUE(handOver("20160105083000123"));
    EXPECT_FALSE(handOver("20160105083000123")) << "already answered";
    ASSERT_EQ(recorder->results.size(), 1u);
    EXPECT_EQ(recorder->results[0].result, IpaynowPayResult::Cancel) << "the address says 9000";
}

// Adds a merchant server that replies ok, and a sign secret, to the plugin fixture. payText
// directs the notification to that server.
class IpaynowNotificationTest : public IpaynowPluginTest {
protected:
    static constexpr const char* SignSecret = "zembu-test-sign-secret";

    void SetUp() override {
        IpaynowPluginTest::SetUp();
        merchant.setDefaultReply(testing::CannedReply::json(R"({"result":"ok"})"));
        IpaynowPlugin::setSignSecret(SignSecret);
    }

    // A signed pay text as the app forms it, notifying the merchant server.
    std::string payText() const {
        // Ten fields, mhtSignature and mhtSignType among them. Blanks, quotes and braces appear
        // raw, so the posted form must escape them.
        return "appId=1450000000000001&consumerId=12345&consumerName=QQ账号&mhtOrderAmt=1800"
               "&mhtOrderName=8000名片赞 (¥18)&mhtOrderNo=20160105163000123"
               "&mhtReserved={\"account\":\"12345\",\"card_type\":100,\"balance\":18,\"count\":8000}"
               "&notifyUrl=" +
               merchant.baseURL() +
               "/api/v1/purchase/ipaynow_callback&mhtSignature=0123456789abcdef0123456789abcdef&mhtSignType=MD5";
    }

    // An ASSERT in a void helper only returns from pay, so the calling test keeps running after a
    // failed start.
    void pay() {
        ASSERT_TRUE(
            IpaynowPlugin::payWithData_urlScheme_viewController_delegate(payText(), IpaynowScheme, nullptr, recorder));
        letThePaymentAppReturn();
    }

    // A form body's fields, decoded as a server reads them ("+" a blank, "%XX" a byte).
    static std::map<std::string, std::string> formFields(const std::string& body) {
        std::map<std::string, std::string> fields;
        std::stringstream pairs(body);
        // Splitting at "&" happens before unescaping, so an escaped "&" inside a value stays in
        // that value.
        for (std::string pair; std::getline(pairs, pair, '&');) {
            // "+" is turned into a blank before unescaping, so a plus sent as %2B survives as a
            // plus.
            std::replace(pair.begin(), pair.end(), '+', ' ');
            auto equals = pair.find('=');
            fields[*NSURL::percentUnescape(pair.substr(0, equals))] = *NSURL::percentUnescape(pair.substr(equals + 1));
        }
        return fields;
    }

    testing::LoopbackHttpServer merchant;
};

TEST_F(IpaynowNotificationTest, APaidOrderIsPostedToItsNotifyAddressWithTheServicesSignature) {
    ::testing::internal::CaptureStderr();
    pay();
    waitForNotifications();
    auto logged = ::testing::internal::GetCapturedStderr();

    auto seen = merchant.lastRequest();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/api/v1/purchase/ipaynow_callback");
    EXPECT_EQ(seen.header("Content-Type"), "application/x-www-form-urlencoded");
    // Every value escaped: no blank, quote, brace, "/" or ":" stands as it is.
    EXPECT_TRUE(std::regex_match(seen.body, std::regex("[A-Za-z]+=([A-Za-z0-9._~-]|%[0-9A-F]{2})*"
                                                       "(&[A-Za-z]+=([A-Za-z0-9._~-]|%[0-9A-F]{2})*)*")))
        << seen.body;

    auto fields = formFields(seen.body);
    // signature and signType are left out of the signed text rebuilt below.
    auto signature = fields["signature"];
    EXPECT_EQ(fields["signType"], "MD5");
    EXPECT_EQ(fields["transStatus"], "A001");
    EXPECT_TRUE(std::regex_match(fields["nowPayOrderNo"], std::regex("[0-9]{20}"))) << fields["nowPayOrderNo"];
    EXPECT_EQ(fields["mhtOrderName"], "8000名片赞 (¥18)");
    EXPECT_EQ(fields["mhtReserved"], R"({"account":"12345","card_type":100,"balance":18,"count":8000})");
    EXPECT_EQ(fields["notifyUrl"], merchant.baseURL() + "/api/v1/purchase/ipaynow_callback");
    EXPECT_FALSE(fields.contains("mhtSignature"));
    EXPECT_FALSE(fields.contains("mhtSignType"));

    // Rebuilds the signed text from the decoded values: every other field in std::map order, which
    // is sorted by name, each written as name=value&. The secret is appended, and the MD5 hex of
    // the result must equal the signature.
    std::string signed_;
    for (const auto& [name, value] : fields)
        if (name != "signature" && name != "signType")
            signed_ += name + "=" + value + "&";
    EXPECT_EQ(signature, Digest::md5Hex(signed_ + SignSecret));
    EXPECT_EQ(fields.size(), 12u) << "the pay text's 10 fields less 2, and 4 of the service";
    EXPECT_EQ(logged.find(SignSecret), std::string::npos) << logged;
}

TEST_F(IpaynowNotificationTest, APaidOrdersNotificationIsKeptBeforeTheAppHearsOfThePayment) {
    // A 503 reply leaves the notification kept, so the kept file can be inspected after the
    // attempt.
    merchant.setDefaultReply(testing::CannedReply::json(R"({"error":"down"})", 503));
    nlohmann::json keptWhenAnswered;
    recorder->whenAnswered = [&] {
        keptWhenAnswered = JsonFile::load(PaymentNotifier::keptFile(PaymentService::Ipaynow));
    };
    pay();
    waitForNotifications();
    ASSERT_EQ(recorder->results.size(), 1u);
    ASSERT_TRUE(keptWhenAnswered.is_object()) << "nothing kept when the app heard of the payment";
    const auto& kept = keptWhenAnswered["notifications"];
    ASSERT_EQ(kept.size(), 1u);
    auto seen = merchant.lastRequest();
    // The kept URL is the notifyUrl taken from the pay text.
    EXPECT_EQ(kept[0]["request"]["url"], merchant.baseURL() + seen.path);
    EXPECT_EQ(kept[0]["request"]["body"], seen.body) << "the notification that was posted, signature and all";
}

// The service's folder turned read-only while the user paid: the order cannot be recorded as paid.
TEST_F(IpaynowNotificationTest, APaidOrderWhoseNotificationCannotBeKeptFailsAndIsNotPosted) {
    auto folder = PaymentNotifier::keptFile(PaymentService::Ipaynow).parent_path();
    std::filesystem::create_directories(folder);
    // The payment starts before the folder turns read-only, so only keeping the paid order at
    // return fails.
    ASSERT_TRUE(IpaynowPlugin::payWithData_urlScheme_viewController_delegate(payText(), IpaynowScheme,
                                                                             nullptr, recorder));
    testing::ReadOnlyFolder readOnly(folder);
    if (!readOnly.holds())
        GTEST_SKIP() << "this machine cannot make a folder read-only";
    ::testing::internal::CaptureStderr();
    letThePaymentAppReturn();
    waitForNotifications();
    auto logged = ::testing::internal::GetCapturedStderr();

    ASSERT_EQ(recorder->results.size(), 1u);
    EXPECT_EQ(recorder->results[0].result, IpaynowPayResult::Fail);
    // With nothing kept, nothing is posted.
    EXPECT_EQ(merchant.requestCount(), 0u);
    EXPECT_NE(logged.find("Ipaynow: order 20160105163000123 could not be recorded as paid"),
              std::string::npos)
        << logged;
    EXPECT_EQ(logged.find(SignSecret), std::string::npos) << logged;
}

TEST_F(IpaynowNotificationTest, NothingIsPostedForAPaymentNotMadeOrWithoutASignSecret) {
    const std::pair<PaymentAppOutcome, std::optional<std::string>> cases[] = {
        {PaymentAppOutcome::Cancelled, SignSecret}, {PaymentAppOutcome::Failed, SignSecret},
        {PaymentAppOutcome::Network, SignSecret},   {PaymentAppOutcome::Processing, SignSecret},
        {PaymentAppOutcome::Paid, std::nullopt},
    };
    for (const auto& [outcome, secret] : cases) {
        PaymentApp::setOutcome(outcome);
        // nullopt clears the secret for the Paid case.
        IpaynowPlugin::setSignSecret(secret);
        pay();
    }
    EXPECT_EQ(PaymentNotifier::awaitingReply(), 0u);
    // Every case still reaches the delegate; only the post is withheld.
    EXPECT_EQ(recorder->results.size(), std::size(cases));
    EXPECT_EQ(merchant.requestCount(), 0u);
}

} // namespace
} // namespace zembu
