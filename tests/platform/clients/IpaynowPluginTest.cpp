#include "PaymentClientFixture.h"
#include "platform/clients/ipaynow/IpaynowPreSignMessage.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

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
    }
    std::vector<Result> results;
};

class IpaynowPluginTest : public testing::PaymentClientFixture {
protected:
    void SetUp() override {
        PaymentClientFixture::SetUp();
        appDelegate->channel = testing::RoutingAppDelegate::Channel::IPaynow;
    }

    static std::string payData(const std::string& orderNo) {
        return "appId=1450000000000001&mhtOrderAmt=1800&mhtOrderName=8000名片赞&mhtOrderNo=" + orderNo +
               "&mhtReserved={\"account\":\"12345\"}&mhtSignature=0123456789abcdef&mhtSignType=MD5";
    }

    std::shared_ptr<ResultRecorder> recorder = std::make_shared<ResultRecorder>();
};

TEST_F(IpaynowPluginTest, ThePreSignTextHoldsTheSetFieldsByNameUnescaped) {
    auto message = IpaynowPreSignMessage::create();
    EXPECT_EQ(message->generatePresignMessage(), "");
    message->payChannelType = "12";
    message->appId = "1450000000000001";
    message->mhtOrderAmt = "000";
    message->consumerId = "a&b=c/d";
    message->mhtReserved = "{\"count\":2000}";
    message->notifyUrl = "http://127.0.0.1:8080/api/v1/purchase/ipaynow_callback";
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
    EXPECT_EQ(IpaynowPlugin::registeredProducts().size(), 5u);
}

TEST_F(IpaynowPluginTest, APaymentThePluginCannotStartFailsLaterAndOpensNoPaymentApp) {
    const std::pair<std::string, std::string> cases[] = {
        {"appId=1&mhtOrderAmt=1800&mhtOrderNo=1&mhtSignType=MD5", IpaynowScheme},             // no signature
        {"appId=1&mhtOrderAmt=0&mhtOrderNo=1&mhtSignature=x&mhtSignType=MD5", IpaynowScheme}, // no amount
        {payData("1"), ""},                                                                   // no scheme
    };
    for (const auto& [data, scheme] : cases)
        EXPECT_FALSE(
            IpaynowPlugin::payWithData_urlScheme_viewController_delegate(data, scheme, nullptr, recorder));
    EXPECT_TRUE(recorder->results.empty()) << "answered inside the payment call";

    letThePaymentAppReturn();
    ASSERT_EQ(recorder->results.size(), 3u);
    for (const auto& result : recorder->results) {
        EXPECT_EQ(result.result, IpaynowPayResult::Fail);
        EXPECT_EQ(result.errorCode, "PE001");
    }
    EXPECT_TRUE(PaymentApp::handOvers().empty());
}

TEST_F(IpaynowPluginTest, AReturnForNoPaymentUnderWayIsNotTaken) {
    auto application = UIApplication::sharedApplication();
    auto url = NSURL::URLWithString(std::string(IpaynowScheme) + "://safepay/?resultStatus=9000&orderNo=42");
    EXPECT_FALSE(IpaynowPlugin::application_openURL_sourceApplication_annotation(*application, url,
                                                                                 std::nullopt, nullptr));
    EXPECT_TRUE(recorder->results.empty());
}

} // namespace
} // namespace zembu
