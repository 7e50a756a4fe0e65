/*
 * Tests the Alipay purchase path through two channels chosen by setOnlinePayments. BeeCloud hands
 * the bill to the simulated payment app and shows its outcome in an alert without posting to the
 * server. Bmob gets a trade number and posts the order to bmob_sign as soon as it is created. The
 * outcome set on PaymentApp decides what the app returns after ReturnDelay. Each check therefore
 * pays, runs the loop past that delay, and then inspects hand-overs, alerts and what the fixture
 * server received. The last tests check that none of the three channels starts a payment while its
 * order queue's folder is read-only.
 */
#include "PaymentFixture.h"

#include "Utils/DeviceManager.h"
#include "Utils/Log.h"
#include "Utils/RKUserDefaults.h"
#include "support/ReadOnlyFolder.h"

namespace zembu {
namespace {

// How the app logs an order the Bmob service refused to create.
constexpr const char* BmobRefusalLine = "Bmob order not created: Error Domain=BmobPayErrorDomain Code=2";
// The same route the order outbox posts Bmob orders to.
constexpr const char* BmobSignPath = "/api/v1/purchase/bmob_sign";
// PlatformFixture's start time, 2016-01-05 08:30:00 UTC, in China.
constexpr const char* StartTimeInChina = "20160105163000";

// Collects each BeeCloud response in the order it arrives.
class ResponseRecorder : public BeeCloudDelegate {
public:
    void onBeeCloudResp(const std::shared_ptr<BeeCloudPaymentResponse>& response) override {
        responses.push_back(response);
    }
    std::vector<std::shared_ptr<BeeCloudPaymentResponse>> responses;
};

class PaymentAlipayTest : public testing::PaymentFixture {
protected:
    // Runs half a second past the app's return delay so its reply is handled before the checks.
    static void letThePaymentAppReturn() { loop().runFor(PaymentApp::ReturnDelay + 0.5); }

    using Outcomes = std::vector<std::pair<PaymentAppOutcome, const char*>>;

    // Pays once for each outcome of the payment app and checks the alert that follows.
    void expectPaymentResults(const Outcomes& cases, CardProductId product) {
        // Alerts are not cleared between cases, so the expected count grows by one per payment.
        std::size_t shown = 0;
        for (const auto& [outcome, message] : cases) {
            SCOPED_TRACE(message);
            PaymentApp::setOutcome(outcome);
            pay("12345", product, PurchaseType::Alipay);
            letThePaymentAppReturn();
            ASSERT_EQ(shownAlerts().size(), ++shown);
            EXPECT_EQ(lastPaymentResult(), message);
        }
    }

    // The message of the alert "支付结果" shown last, checking its title and button.
    std::string lastPaymentResult() {
        auto alerts = shownAlerts();
        // Returns a placeholder so a missing alert fails the comparison readably instead of
        // calling back() on an empty list.
        if (alerts.empty())
            return "(no alert)";
        const auto& alert = *alerts.back();
        EXPECT_EQ(alert.title(), "支付结果");
        auto texts = textsIn(alert);
        EXPECT_NE(std::find(texts.begin(), texts.end(), "关闭"), texts.end());
        return alert.message();
    }
};

TEST_F(PaymentAlipayTest, BeeCloudRequestCarriesTheBillAndTheOrderFields) {
    setOnlinePayments({"alipay"});
    pay("12345", CardProductId::QQZan4000, PurchaseType::Alipay);
    ASSERT_EQ(PaymentApp::handOvers().size(), 1u);

    // The client holds the request until the payment app returns; hear its answer here.
    auto recorder = std::make_shared<ResponseRecorder>();
    // Set after pay() but before the app returns, which is when the held response is delivered.
    BeeCloud::setBeeCloudDelegate(recorder);
    letThePaymentAppReturn();
    ASSERT_EQ(recorder->responses.size(), 1u);
    auto request = recorder->responses[0]->request;
    ASSERT_TRUE(request);
    EXPECT_EQ(request->channel, BeeCloudChannel::AliApp);
    // 17 characters: the 14-digit start time in China, then a 3-digit suffix.
    EXPECT_EQ(request->billNo.size(), 17u);
    EXPECT_TRUE(request->billNo.starts_with(StartTimeInChina)) << request->billNo;
    EXPECT_EQ(request->title, "4000名片赞 (¥12)");
    EXPECT_EQ(request->scheme, "zembu");
    // The fee is in fen: ¥12 gives "1200".
    EXPECT_EQ(request->totalFee, "1200");
    EXPECT_EQ(request->optional, (nlohmann::json{{"account", "12345"},
                                                 {"card_type", 100},
                                                 {"product_id", "4000zan"},
                                                 {"balance", 12},
                                                 {"count", 4000},
                                                 {"device_id", DeviceManager::sharedManager().deviceId()}}));
}

TEST_F(PaymentAlipayTest, OrderNumbersAreTheTimeAndASuffixFrom100To998) {
    setOnlinePayments({"alipay"});
    for (int i = 0; i < 50; ++i)
        pay("12345", CardProductId::QQQuan, PurchaseType::Alipay);
    ASSERT_EQ(PaymentApp::handOvers().size(), 50u);
    for (const auto& handOver : PaymentApp::handOvers()) {
        const auto& number = handOver.orderNumber;
        ASSERT_EQ(number.size(), 17u) << number;
        EXPECT_TRUE(number.starts_with(StartTimeInChina)) << number;
        // The last three characters are the suffix.
        int suffix = std::stoi(number.substr(14));
        EXPECT_GE(suffix, 100) << number;
        EXPECT_LE(suffix, 998) << number;
    }
}

TEST_F(PaymentAlipayTest, BeeCloudOutcomeIsShownAndNothingIsPosted) {
    setOnlinePayments({"alipay"});
    expectPaymentResults({{PaymentAppOutcome::Paid, "支付成功"},
                          {PaymentAppOutcome::Cancelled, "用户取消支付"},
                          {PaymentAppOutcome::Failed, "支付失败"},
                          {PaymentAppOutcome::Network, "网络连接出错"}},
                         CardProductId::QQShuo10000);
    settle();
    // BeeCloud outcomes only produce alerts; no order reaches the server.
    EXPECT_EQ(received(), nlohmann::json::array());
}

TEST_F(PaymentAlipayTest, FreeProductThroughBeeCloudIsRefusedByTheClient) {
    setOnlinePayments({"alipay"});
    pay("12345", CardProductId::QQQuanRate, PurchaseType::Alipay); // total fee "0"
    loop().runFor(0.1);
    // Never handed to the payment app, yet a failure alert is still shown.
    EXPECT_TRUE(PaymentApp::handOvers().empty());
    EXPECT_EQ(lastPaymentResult(), "支付失败");
}

TEST_F(PaymentAlipayTest, BmobOrderIsPostedWithItsTradeNumberAsSoonAsItIsCreated) {
    setOnlinePayments({"alipay", "bmob"});
    // The saved QQ account differs from the paid account, so the record below shows it takes the
    // account passed to pay().
    RKUserDefaults::setQqAccount("99999");
    pay("12345", CardProductId::QQZhuye5000, PurchaseType::Alipay);
    // Waits for the post without letting the payment app return.
    ASSERT_TRUE(runUntil([&] { return receivedCount(1, BmobSignPath); }));

    auto payment = PaymentManager::sharedManager()->bmobPay;
    ASSERT_TRUE(payment && payment->tradeNo());
    EXPECT_EQ(payment->price, 12);
    EXPECT_EQ(payment->productName, "5000主页赞 (¥12)");
    EXPECT_EQ(payment->body, "5000主页赞 (¥12)");
    EXPECT_EQ(payment->appScheme, IpaynowScheme());
    auto orders = received(BmobSignPath);
    ASSERT_EQ(orders.size(), 1u);
    // The Bmob record uses n_balance and n_count, and its transaction id is the payment's trade
    // number.
    EXPECT_EQ(orders[0]["record"], (nlohmann::json{{"device_id", DeviceManager::sharedManager().deviceId()},
                                                   {"card_type", 500},
                                                   {"account", "12345"},
                                                   {"n_balance", 12},
                                                   {"n_count", 5000},
                                                   {"transaction_id", *payment->tradeNo()}}));
    EXPECT_TRUE(shownAlerts().empty()) << "the user has not paid yet";
    // The Bmob order is the only thing posted.
    EXPECT_EQ(received().size(), 1u);
}

TEST_F(PaymentAlipayTest, BmobOrderRefusedByTheServiceShowsAndPostsNothing) {
    setOnlinePayments({"bmob"});
    Bmob::setOrderCreation(BmobOrderCreation::Refused);
    setUpLogger();
    ::testing::internal::CaptureStderr();
    pay("12345", CardProductId::QQQuan, PurchaseType::Alipay);
    letThePaymentAppReturn();
    settle();
    auto logged = ::testing::internal::GetCapturedStderr();
    // The service was asked for the order, and refused it.
    EXPECT_NE(logged.find(BmobRefusalLine), std::string::npos) << logged;
    EXPECT_TRUE(PaymentApp::handOvers().empty());
    EXPECT_TRUE(shownAlerts().empty());
    EXPECT_EQ(received(), nlohmann::json::array());
}

// Each channel's order waits in a queue in the data directory until the server has it; no
// payment starts, nor is anything asked of the server, while that queue cannot be written.
TEST_F(PaymentAlipayTest, NoPaymentStartsWhileTheQueueOfItsOrderCannotBeWritten) {
    // Each channel is paired with the folder of its queue under the data directory.
    const std::pair<const char*, const char*> cases[] = {
        {"bmob", "orders"},     // the order outbox
        {"alipay", "beecloud"}, // the BeeCloud service's notifications
        {"ipaynow", "ipaynow"}, // the Ipaynow service's notifications
    };
    std::size_t shown = 0;
    for (const auto& [channel, folder] : cases) {
        SCOPED_TRACE(channel);
        setOnlinePayments({channel});
        // Created first so that it exists to be made read-only.
        std::filesystem::create_directories(dataFolder() / folder);
        testing::ReadOnlyFolder readOnly(dataFolder() / folder);
        if (!readOnly.holds())
            GTEST_SKIP() << "this machine cannot make a folder read-only";
        pay("12345", CardProductId::QQZan4000, PurchaseType::Alipay);
        letThePaymentAppReturn();
        settle();
        EXPECT_TRUE(PaymentApp::handOvers().empty());
        EXPECT_EQ(received(), nlohmann::json::array());
        // Alerts accumulate across channels, so each one adds exactly one.
        ASSERT_EQ(shownAlerts().size(), ++shown);
        const auto& alert = *shownAlerts().back();
        EXPECT_EQ(alert.title(), "错误");
        EXPECT_EQ(alert.message(), "订单无法保存, 请稍后再试");
        auto texts = textsIn(alert);
        EXPECT_NE(std::find(texts.begin(), texts.end(), "好的"), texts.end());
    }
}

TEST_F(PaymentAlipayTest, BmobOutcomeIsShownByItsCode) {
    setOnlinePayments({"bmob"});
    expectPaymentResults({{PaymentAppOutcome::Paid, "支付成功"},
                          {PaymentAppOutcome::Failed, "订单支付失败"},
                          {PaymentAppOutcome::Cancelled, "用户中途取消"},
                          {PaymentAppOutcome::Network, "网络连接出错"},
                          {PaymentAppOutcome::Processing, "未知错误"}},
                         CardProductId::QQRenqi2000);
}

TEST_F(PaymentAlipayTest, TwoBmobPaymentsEachPostTheirOwnTradeNumber) {
    setOnlinePayments({"bmob"});
    pay("12345", CardProductId::QQZan1000, PurchaseType::Alipay);
    auto first = PaymentManager::sharedManager()->bmobPay;
    pay("67890", CardProductId::QQZan8000, PurchaseType::Alipay);
    auto second = PaymentManager::sharedManager()->bmobPay;
    // Each pay() replaces bmobPay with a new payment.
    ASSERT_NE(first, second);
    ASSERT_TRUE(runUntil([&] { return receivedCount(2, BmobSignPath); }));

    // Keyed by trade number so the order of the two posts does not matter; equality with two
    // entries also shows the trade numbers differ.
    std::map<std::string, std::string> accountByTradeNumber;
    for (const auto& order : received(BmobSignPath))
        accountByTradeNumber[order["record"]["transaction_id"]] = order["record"]["account"];
    EXPECT_EQ(accountByTradeNumber, (std::map<std::string, std::string>{{*first->tradeNo(), "12345"},
                                                                        {*second->tradeNo(), "67890"}}));
    // The manager keeps only the latest payment.
    EXPECT_EQ(PaymentManager::sharedManager()->bmobPay, second);
}

} // namespace
} // namespace zembu
