/*
 * Tests the BeeCloud payment client against the simulated payment app of PaymentClientFixture. It
 * covers request parameter checks and how each payment-app outcome becomes a
 * BeeCloudPaymentResponse, delivered to the delegate after the app returns through its URL scheme.
 * It also covers which handleOpenUrl calls are accepted and the webhook posted for paid bills.
 * SetUp registers the client in Live mode and installs a ResponseRecorder. Webhook tests point
 * setWebhookURL at a LoopbackHttpServer, then call letThePaymentAppReturn and waitForNotifications
 * before reading what the server saw, what PaymentNotifier kept on disk and what went to stderr.
 */
#include "PaymentClientFixture.h"
#include "platform/crypto/Digest.h"
#include "platform/foundation/JsonFile.h"
#include "support/LoopbackHttpServer.h"
#include "support/ReadOnlyFolder.h"

#include <functional>
#include <gtest/gtest.h>

namespace zembu {
namespace {

// Delegate that keeps every response in arrival order. whenAnswered lets a test inspect other
// state at the very moment the delegate is told.
class ResponseRecorder : public BeeCloudDelegate {
public:
    void onBeeCloudResp(const std::shared_ptr<BeeCloudPaymentResponse>& response) override {
        responses.push_back(response);
        if (whenAnswered)
            whenAnswered();
    }
    std::vector<std::shared_ptr<BeeCloudPaymentResponse>> responses;
    std::function<void()> whenAnswered;
};

class BeeCloudTest : public testing::PaymentClientFixture {
protected:
    static constexpr const char* AppId = "c5d1cba1-5e3f-4ba0-941d-9b0a371fe719";
    static constexpr const char* AppSecret = "39a7a518-9ac8-4a9e-87bc-7885f33cf18c";
    static constexpr const char* MasterSecret = "7e0f4c2a-91d3-4b58-a6e2-3c5d8f1b9a04";

    void SetUp() override {
        PaymentClientFixture::SetUp();
        // A fatal failure in SetUp skips the test body, so no test runs against an unregistered
        // client.
        ASSERT_TRUE(BeeCloud::initWithAppID_appSecret_sandbox(AppId, AppSecret, BeeCloudMode::Live));
        BeeCloud::setBeeCloudDelegate(recorder);
    }

    // A request that passes checkParametersAreValid. Its totalFee "1200" is what the payment app
    // receives as amount, its scheme is what the return URL uses, and its optional object
    // reappears unchanged in the webhook body.
    static std::shared_ptr<BeeCloudPaymentRequest> validRequest() {
        auto request = BeeCloudPaymentRequest::create();
        request->channel = BeeCloudChannel::AliApp;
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
        BeeCloudResultCode code;
        const char* message;
        const char* detail;
    };
    // Failed and Processing both map to BeeCloudResultCode::Common and differ only in message and
    // detail. Only Paid has an empty detail.
    const Case cases[] = {
        {PaymentAppOutcome::Paid, BeeCloudResultCode::Success, "支付成功", ""},
        {PaymentAppOutcome::Cancelled, BeeCloudResultCode::UserCancel, "用户取消支付", "用户中途取消 (6001)"},
        {PaymentAppOutcome::Failed, BeeCloudResultCode::Common, "支付失败", "订单支付失败 (4000)"},
        {PaymentAppOutcome::Network, BeeCloudResultCode::SentFail, "网络连接出错", "网络连接出错 (6002)"},
        {PaymentAppOutcome::Processing, BeeCloudResultCode::Common, "支付结果确认中", "正在处理中 (8000)"},
    };
    for (const auto& [outcome, code, message, detail] : cases) {
        SCOPED_TRACE(message);
        // The recorder and the app delegate's returns are cleared per case. handOvers is not
        // cleared, so it is read with back().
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
        // The return first reaches the app delegate under the request's scheme with host
        // "safepay", and only then becomes a response.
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
    // Each case spoils one field of a valid request. A 7-character or 33-character bill number
    // fails, as does one with dashes. The fee must be a positive whole number, so "0" and "12.00"
    // fail.
    const std::pair<const char*, std::function<void(BeeCloudPaymentRequest&)>> cases[] = {
        {"no channel", [](BeeCloudPaymentRequest& r) { r.channel = BeeCloudChannel::None; }},
        {"short bill number", [](BeeCloudPaymentRequest& r) { r.billNo = "1234567"; }},
        {"long bill number", [](BeeCloudPaymentRequest& r) { r.billNo = std::string(33, '1'); }},
        {"bill number with a dash", [](BeeCloudPaymentRequest& r) { r.billNo = "2016-0105-0830"; }},
        {"no title", [](BeeCloudPaymentRequest& r) { r.title.clear(); }},
        {"no scheme", [](BeeCloudPaymentRequest& r) { r.scheme.clear(); }},
        {"scheme with a space", [](BeeCloudPaymentRequest& r) { r.scheme = "ze mbu"; }},
        {"fee of 0", [](BeeCloudPaymentRequest& r) { r.totalFee = "0"; }},
        {"fee in yuan", [](BeeCloudPaymentRequest& r) { r.totalFee = "12.00"; }},
        {"no fee", [](BeeCloudPaymentRequest& r) { r.totalFee.clear(); }},
        {"optional not an object", [](BeeCloudPaymentRequest& r) { r.optional = "account=1"; }},
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        auto request = validRequest();
        spoil(*request);
        EXPECT_FALSE(request->checkParametersAreValid());
    }
    // A null optional is accepted, unlike a string that is not an object.
    auto noOptionalFields = validRequest();
    noOptionalFields->optional = nullptr;
    EXPECT_TRUE(noOptionalFields->checkParametersAreValid());
}

TEST_F(BeeCloudTest, ARequestThatCannotBeSentIsAnsweredWithAFailureAndOpensNoPaymentApp) {
    auto request = validRequest();
    request->totalFee = "0";
    EXPECT_FALSE(BeeCloud::sendBCReq(request));
    // The failure is answered on a later turn, never inside sendBCReq.
    EXPECT_TRUE(recorder->responses.empty()) << "answered inside sendBCReq";

    // reset drops the registration and the delegate, so the delegate is set again to hear the
    // second failure.
    BeeCloud::reset();
    BeeCloud::setBeeCloudDelegate(recorder);
    EXPECT_FALSE(BeeCloud::sendBCReq(validRequest())) << "not registered";

    // letThePaymentAppReturn also runs the turns that deliver both queued failures, although no
    // hand-over happened.
    letThePaymentAppReturn();
    ASSERT_EQ(recorder->responses.size(), 2u);
    for (const auto& response : recorder->responses) {
        EXPECT_EQ(response->resultCode, BeeCloudResultCode::Common);
        EXPECT_EQ(response->resultMsg, "支付失败");
        EXPECT_FALSE(response->errDetail.empty());
    }
    EXPECT_TRUE(PaymentApp::handOvers().empty());
    EXPECT_TRUE(appDelegate->returns.empty());
}

TEST_F(BeeCloudTest, OnlyThePendingBillsReturnIsAnsweredAndWithTheServicesOutcome) {
    // The payment app's own returns go elsewhere; the addresses below are handed over by hand.
    appDelegate->channel = testing::RoutingAppDelegate::Channel::Bmob;
    // Each URL claims resultStatus 9000 for the given bill, but the response carries the outcome
    // the payment app recorded, not this status.
    auto returnFor = [](const std::string& billNo) {
        return BeeCloud::handleOpenUrl(
            NSURL::URLWithString("zembu://safepay/?resultStatus=9000&orderNo=" + billNo));
    };
    PaymentApp::setOutcome(PaymentAppOutcome::Cancelled);
    auto replaced = validRequest();
    replaced->billNo = "20160105083000999";
    // Sending a second request replaces the first as the pending bill, so replaced's number is
    // refused later.
    ASSERT_TRUE(BeeCloud::sendBCReq(replaced));
    auto request = validRequest();
    ASSERT_TRUE(BeeCloud::sendBCReq(request));
    // The payment app has not returned, so the pending bill has no outcome yet and the URL is
    // refused.
    EXPECT_FALSE(returnFor(request->billNo)) << "the payment has not ended";
    letThePaymentAppReturn();

    EXPECT_FALSE(returnFor("123456789")) << "an unknown order";
    EXPECT_FALSE(returnFor(replaced->billNo)) << "an order no longer pending";
    EXPECT_TRUE(recorder->responses.empty());
    EXPECT_TRUE(returnFor(request->billNo));
    ASSERT_EQ(recorder->responses.size(), 1u);
    EXPECT_EQ(recorder->responses[0]->resultCode, BeeCloudResultCode::UserCancel) << "the address says 9000";
    EXPECT_EQ(recorder->responses[0]->request, request);
    // Once answered the bill is no longer pending, so a second return is refused and makes no
    // second response.
    EXPECT_FALSE(returnFor(request->billNo)) << "already answered";
    // A host other than safepay is refused, even with the pending bill's number.
    EXPECT_FALSE(BeeCloud::handleOpenUrl(NSURL::URLWithString("zembu://other/?orderNo=" + request->billNo)));
    EXPECT_EQ(recorder->responses.size(), 1u);
}

TEST_F(BeeCloudTest, APaidBillIsPostedToTheWebhookSignedWithTheMasterSecretNotTheAppSecret) {
    testing::LoopbackHttpServer merchant;
    merchant.setDefaultReply(testing::CannedReply::json(R"({"result":"ok"})"));
    BeeCloud::setWebhookURL(merchant.baseURL() + "/api/v1/purchase/beecloud_webhook");
    BeeCloud::setMasterSecret(MasterSecret);
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(BeeCloud::sendBCReq(validRequest()));
    letThePaymentAppReturn();
    waitForNotifications();
    auto logged = ::testing::internal::GetCapturedStderr();

    auto seen = merchant.lastRequest();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.path, "/api/v1/purchase/beecloud_webhook");
    EXPECT_EQ(seen.header("Content-Type"), "application/json");
    // Parsing without exceptions yields a discarded value on bad JSON, so a malformed body fails
    // the comparison instead of throwing.
    EXPECT_EQ(nlohmann::json::parse(seen.body, nullptr, false),
              (nlohmann::json{{"app_id", AppId},
                              {"bill_no", "20160105083000123"},
                              {"total_fee", 1200},
                              {"channel", "ALI_APP"},
                              {"trade_success", true},
                              {"timestamp", (StartTime + PaymentApp::ReturnDelay) * 1000},
                              {"optional", {{"account", "12345"}, {"card_type", 100}}}}));
    // The signature is the hex HMAC-SHA256 of the exact body bytes keyed with the master secret,
    // so it is checked against seen.body rather than against re-serialised JSON.
    EXPECT_EQ(seen.header("X-Webhook-Signature"), Digest::hmacSha256Hex(MasterSecret, seen.body));
    EXPECT_EQ(logged.find(MasterSecret), std::string::npos) << logged;
    // A single POST is made; the ok reply ends delivery.
    EXPECT_EQ(merchant.requestCount(), 1u);
}

TEST_F(BeeCloudTest, APaidBillsWebhookIsKeptBeforeTheAppHearsOfThePayment) {
    testing::LoopbackHttpServer merchant;
    // With the server answering 503 the webhook stays kept, so the kept file can be read after the
    // attempt.
    merchant.setDefaultReply(testing::CannedReply::json(R"({"error":"down"})", 503));
    BeeCloud::setWebhookURL(merchant.baseURL() + "/webhook");
    BeeCloud::setMasterSecret(MasterSecret);
    nlohmann::json keptWhenAnswered;
    recorder->whenAnswered = [&] {
        // The file is read at the moment the delegate is called; a non-object means nothing had
        // been kept by then.
        keptWhenAnswered = JsonFile::load(PaymentNotifier::keptFile(PaymentService::BeeCloud));
    };
    ASSERT_TRUE(BeeCloud::sendBCReq(validRequest()));
    letThePaymentAppReturn();
    waitForNotifications();
    ASSERT_EQ(recorder->responses.size(), 1u);
    ASSERT_TRUE(keptWhenAnswered.is_object()) << "nothing kept when the app heard of the payment";
    const auto& kept = keptWhenAnswered["notifications"];
    ASSERT_EQ(kept.size(), 1u);
    auto seen = merchant.lastRequest();
    EXPECT_EQ(kept[0]["request"]["url"], merchant.baseURL() + "/webhook");
    EXPECT_EQ(kept[0]["request"]["body"], seen.body);
    auto signature = Digest::hmacSha256Hex(MasterSecret, seen.body);
    // The kept headers hold only the signature pair, not the Content-Type.
    EXPECT_EQ(kept[0]["request"]["headers"], nlohmann::json::array({{"X-Webhook-Signature", signature}}));
}

// The service's folder turned read-only while the user paid: the bill cannot be recorded as paid.
TEST_F(BeeCloudTest, APaidBillWhoseWebhookCannotBeKeptIsAnsweredAsAFailureAndNotPosted) {
    testing::LoopbackHttpServer merchant;
    merchant.setDefaultReply(testing::CannedReply::json(R"({"result":"ok"})"));
    BeeCloud::setWebhookURL(merchant.baseURL() + "/webhook");
    BeeCloud::setMasterSecret(MasterSecret);
    // The folder is created before it is made read-only, so the write fails on permissions rather
    // than on a missing folder.
    auto folder = PaymentNotifier::keptFile(PaymentService::BeeCloud).parent_path();
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(BeeCloud::sendBCReq(validRequest()));
    // It is made read-only only after sendBCReq, so sending succeeds and only keeping the paid
    // bill at return fails.
    testing::ReadOnlyFolder readOnly(folder);
    if (!readOnly.holds())
        GTEST_SKIP() << "this machine cannot make a folder read-only";
    ::testing::internal::CaptureStderr();
    letThePaymentAppReturn();
    waitForNotifications();
    auto logged = ::testing::internal::GetCapturedStderr();

    ASSERT_EQ(recorder->responses.size(), 1u);
    EXPECT_EQ(recorder->responses[0]->resultCode, BeeCloudResultCode::Common);
    EXPECT_EQ(recorder->responses[0]->resultMsg, "支付失败");
    // Since the webhook could not be kept, nothing reaches the server.
    EXPECT_EQ(merchant.requestCount(), 0u);
    EXPECT_NE(logged.find("BeeCloud: bill 20160105083000123 could not be recorded as paid"),
              std::string::npos)
        << logged;
    EXPECT_EQ(logged.find(MasterSecret), std::string::npos) << logged;
}

// A webhook whose bytes were replaced would tell of another bill than the one paid.
TEST_F(BeeCloudTest, APaidBillWhoseOptionalFieldsAreNotUtf8IsAnsweredAsAFailureAndNotPosted) {
    testing::LoopbackHttpServer merchant;
    merchant.setDefaultReply(testing::CannedReply::json(R"({"result":"ok"})"));
    BeeCloud::setWebhookURL(merchant.baseURL() + "/webhook");
    BeeCloud::setMasterSecret(MasterSecret);
    auto request = validRequest();
    // The byte 0xFF never appears in valid UTF-8 text.
    request->optional["account"] = "12345\xFF";
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(BeeCloud::sendBCReq(request));
    letThePaymentAppReturn();
    waitForNotifications();
    auto logged = ::testing::internal::GetCapturedStderr();

    ASSERT_EQ(recorder->responses.size(), 1u);
    EXPECT_EQ(recorder->responses[0]->resultMsg, "支付失败");
    EXPECT_EQ(merchant.requestCount(), 0u);
    // awaitingReply of 0 shows nothing was left queued for delivery either.
    EXPECT_EQ(PaymentNotifier::awaitingReply(), 0u);
    EXPECT_NE(logged.find("BeeCloud: the webhook of bill 20160105083000123 holds text that is not UTF-8"),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find("BeeCloud: bill 20160105083000123 could not be recorded as paid"),
              std::string::npos)
        << logged;
}

TEST_F(BeeCloudTest, APaymentNotMadeOrAServiceWithoutWebhookAddressOrMasterSecretPostsNothing) {
    testing::LoopbackHttpServer merchant;
    struct Case {
        PaymentAppOutcome outcome;
        const char* path;
        const char* masterSecret;
    };
    const Case cases[] = {
        {PaymentAppOutcome::Cancelled, "/webhook", MasterSecret},
        {PaymentAppOutcome::Failed, "/webhook", MasterSecret},
        {PaymentAppOutcome::Network, "/webhook", MasterSecret},
        {PaymentAppOutcome::Processing, "/webhook", MasterSecret},
        {PaymentAppOutcome::Paid, nullptr, MasterSecret},
        {PaymentAppOutcome::Paid, "/webhook", nullptr},
    };
    for (const auto& [outcome, path, masterSecret] : cases) {
        // An empty URL and a nullopt master secret are the unset cases; each still lets the
        // payment run.
        BeeCloud::setWebhookURL(path ? merchant.baseURL() + path : "");
        BeeCloud::setMasterSecret(masterSecret ? std::optional<std::string>(masterSecret) : std::nullopt);
        PaymentApp::setOutcome(outcome);
        ASSERT_TRUE(BeeCloud::sendBCReq(validRequest()));
        letThePaymentAppReturn();
    }
    // Each case still gets its response; only the post is withheld.
    EXPECT_EQ(PaymentNotifier::awaitingReply(), 0u);
    EXPECT_EQ(recorder->responses.size(), std::size(cases));
    EXPECT_EQ(merchant.requestCount(), 0u);
}

} // namespace
} // namespace zembu
