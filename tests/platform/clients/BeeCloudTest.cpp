#include "PaymentClientFixture.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

class ResponseRecorder : public BeeCloudDelegate {
public:
    void onBeeCloudResp(const std::shared_ptr<BCPayResp>& response) override {
        responses.push_back(response);
    }
    std::vector<std::shared_ptr<BCPayResp>> responses;
};

class BeeCloudTest : public testing::PaymentClientFixture {
protected:
    void SetUp() override {
        PaymentClientFixture::SetUp();
        ASSERT_TRUE(BeeCloud::initWithAppID_appSecret_sandbox("c5d1cba1-5e3f-4ba0-941d-9b0a371fe719",
                                                              "39a7a518-9ac8-4a9e-87bc-7885f33cf18c",
                                                              BeeCloudMode::Live));
        BeeCloud::setBeeCloudDelegate(recorder);
    }

    static std::shared_ptr<BCPayReq> validRequest() {
        auto request = BCPayReq::create();
        request->channel = BCPayChannel::AliApp;
        request->billNo = "20160105083000123";
        request->title = "4000名片赞 (¥12)";
        request->scheme = "zembu";
        request->totalFee = "1200";
        request->optional = {{"account", "12345"}, {"card_type", 100}};
        return request;
    }

    std::shared_ptr<ResponseRecorder> recorder = std::make_shared<ResponseRecorder>();
};

TEST_F(BeeCloudTest, EveryOutcomeOfThePaymentAppComesBackThroughTheAppsUrlHandOver) {
    struct Case {
        PaymentAppOutcome outcome;
        BCResultCode code;
        const char* message;
        const char* detail;
    };
    const Case cases[] = {
        {PaymentAppOutcome::Paid, BCResultCode::Success, "支付成功", ""},
        {PaymentAppOutcome::Cancelled, BCResultCode::UserCancel, "用户取消支付", "用户中途取消 (6001)"},
        {PaymentAppOutcome::Failed, BCResultCode::Common, "支付失败", "订单支付失败 (4000)"},
        {PaymentAppOutcome::Network, BCResultCode::SentFail, "网络连接出错", "网络连接出错 (6002)"},
        {PaymentAppOutcome::Processing, BCResultCode::Common, "支付结果确认中", "正在处理中 (8000)"},
    };
    for (const auto& [outcome, code, message, detail] : cases) {
        SCOPED_TRACE(message);
        recorder->responses.clear();
        appDelegate->returns.clear();
        PaymentApp::setOutcome(outcome);
        auto request = validRequest();
        EXPECT_TRUE(request->checkParametersAreValid());
        EXPECT_TRUE(BeeCloud::sendBCReq(request));
        EXPECT_EQ(PaymentApp::handOvers().back().amount, "1200");

        letThePaymentAppReturn();
        ASSERT_EQ(appDelegate->returns.size(), 1u);
        EXPECT_EQ(appDelegate->returns[0]->scheme(), "zembu");
        EXPECT_EQ(appDelegate->returns[0]->host(), "safepay");
        ASSERT_EQ(recorder->responses.size(), 1u);
        const auto& response = *recorder->responses[0];
        EXPECT_EQ(response.resultCode, code);
        EXPECT_EQ(response.resultMsg, message);
        EXPECT_EQ(response.errDetail, detail);
        EXPECT_EQ(response.request, request);
    }
}

TEST_F(BeeCloudTest, TheParameterCheckFindsEachMissingOrMalformedSetting) {
    const std::pair<const char*, std::function<void(BCPayReq&)>> cases[] = {
        {"no channel", [](BCPayReq& r) { r.channel = BCPayChannel::None; }},
        {"short bill number", [](BCPayReq& r) { r.billNo = "1234567"; }},
        {"long bill number", [](BCPayReq& r) { r.billNo = std::string(33, '1'); }},
        {"bill number with a dash", [](BCPayReq& r) { r.billNo = "2016-0105-0830"; }},
        {"no title", [](BCPayReq& r) { r.title.clear(); }},
        {"no scheme", [](BCPayReq& r) { r.scheme.clear(); }},
        {"scheme with a space", [](BCPayReq& r) { r.scheme = "ze mbu"; }},
        {"fee of 0", [](BCPayReq& r) { r.totalFee = "0"; }},
        {"fee in yuan", [](BCPayReq& r) { r.totalFee = "12.00"; }},
        {"no fee", [](BCPayReq& r) { r.totalFee.clear(); }},
        {"optional not an object", [](BCPayReq& r) { r.optional = "account=1"; }},
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        auto request = validRequest();
        spoil(*request);
        EXPECT_FALSE(request->checkParametersAreValid());
    }
    auto noOptionalFields = validRequest();
    noOptionalFields->optional = nullptr;
    EXPECT_TRUE(noOptionalFields->checkParametersAreValid());
}

TEST_F(BeeCloudTest, ARequestThatCannotBeSentIsAnsweredWithAFailureAndOpensNoPaymentApp) {
    auto request = validRequest();
    request->totalFee = "0";
    EXPECT_FALSE(BeeCloud::sendBCReq(request));
    EXPECT_TRUE(recorder->responses.empty()) << "answered inside sendBCReq";

    BeeCloud::reset();
    BeeCloud::setBeeCloudDelegate(recorder);
    EXPECT_FALSE(BeeCloud::sendBCReq(validRequest())) << "not registered";

    letThePaymentAppReturn();
    ASSERT_EQ(recorder->responses.size(), 2u);
    for (const auto& response : recorder->responses) {
        EXPECT_EQ(response->resultCode, BCResultCode::Common);
        EXPECT_EQ(response->resultMsg, "支付失败");
        EXPECT_FALSE(response->errDetail.empty());
    }
    EXPECT_TRUE(PaymentApp::handOvers().empty());
    EXPECT_TRUE(appDelegate->returns.empty());
}

TEST_F(BeeCloudTest, AReturnTheAppRoutesElsewhereOrThatComesBeforeADelegateReachesNoOne) {
    appDelegate->channel = testing::RoutingAppDelegate::Channel::Bmob;
    BeeCloud::sendBCReq(validRequest());
    letThePaymentAppReturn();
    EXPECT_EQ(appDelegate->returns.size(), 1u);
    EXPECT_TRUE(recorder->responses.empty());

    // A payment app returning to a freshly started app, whose client has no delegate yet.
    BeeCloud::reset();
    EXPECT_TRUE(
        BeeCloud::handleOpenUrl(NSURL::URLWithString("zembu://safepay/?resultStatus=9000&orderNo=1")));
    EXPECT_TRUE(recorder->responses.empty());
    EXPECT_FALSE(BeeCloud::handleOpenUrl(NSURL::URLWithString("zembu://other/?resultStatus=9000")));
}

} // namespace
} // namespace zembu
