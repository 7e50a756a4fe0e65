/*
 * Tests BmobPay. payInBackgroundWithBlock has the service create an order on a later turn and
 * opens the payment app. It then calls the block with the result and a 32-character trade number.
 * The payment app's outcome reaches the BmobPayDelegate later, as paySuccess or an error code.
 * SetUp routes app returns to the Bmob channel and registers an app key. startPayment builds a
 * payment, keeps each block call in completions and returns the payment.
 */
#include "platform/clients/bmob/BmobPay.h"
#include "PaymentClientFixture.h"
#include "platform/clients/bmob/Bmob.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

class OutcomeRecorder : public BmobPayDelegate {
public:
    void paySuccess() override { outcomes.push_back(0); }
    void payFailWithErrorCode(int errorCode) override { outcomes.push_back(errorCode); }
    std::vector<int> outcomes; // 0 for success
};

struct Completion {
    bool isSuccessful;
    std::optional<NSError> error;
    std::optional<std::string> tradeNo; // as the payment held it when the block ran
    // Hand-overs already made when the block ran; one fewer than afterwards shows the payment app
    // opened before the block.
    std::size_t handOversBefore;
};

class BmobPayTest : public testing::PaymentClientFixture {
protected:
    void SetUp() override {
        PaymentClientFixture::SetUp();
        appDelegate->channel = testing::RoutingAppDelegate::Channel::Bmob;
        Bmob::registerWithAppKey("0123456789abcdef0123456789abcdef");
    }

    std::shared_ptr<BmobPay> startPayment(double price = 12) {
        auto pay = BmobPay::create();
        pay->setDelegate(recorder);
        pay->price = price;
        pay->productName = "4000名片赞 (¥12)";
        pay->body = "4000名片赞 (¥12)";
        pay->appScheme = IpaynowScheme;
        // The block holds the payment only weakly, so it does not keep the payment alive. If the
        // payment is gone when the block runs, tradeNo is recorded as nullopt.
        std::weak_ptr<BmobPay> weakPay = pay;
        pay->payInBackgroundWithBlock(
            [this, weakPay](bool isSuccessful, const std::optional<NSError>& error) {
                auto pay = weakPay.lock();
                completions.push_back({isSuccessful, error, pay ? pay->tradeNo() : std::nullopt,
                                       PaymentApp::handOvers().size()});
            });
        return pay;
    }

    std::shared_ptr<OutcomeRecorder> recorder = std::make_shared<OutcomeRecorder>();
    std::vector<Completion> completions;
};

TEST_F(BmobPayTest, TheOrderIsCreatedFirstThenThePaymentAppsOutcomeReachesTheDelegate) {
    const std::pair<PaymentAppOutcome, int> cases[] = {
        {PaymentAppOutcome::Paid, 0},          {PaymentAppOutcome::Failed, 4000},
        {PaymentAppOutcome::Cancelled, 6001},  {PaymentAppOutcome::Network, 6002},
        {PaymentAppOutcome::Processing, 8000},
    };
    for (const auto& [outcome, expected] : cases) {
        SCOPED_TRACE(expected);
        recorder->outcomes.clear();
        completions.clear();
        appDelegate->returns.clear();
        PaymentApp::setOutcome(outcome);
        auto pay = startPayment();
        EXPECT_TRUE(completions.empty()) << "the service answered inside payInBackgroundWithBlock";

        loop().runFor(0);
        ASSERT_EQ(completions.size(), 1u);
        EXPECT_TRUE(completions[0].isSuccessful);
        EXPECT_FALSE(completions[0].error);
        ASSERT_TRUE(completions[0].tradeNo);
        EXPECT_EQ(completions[0].tradeNo->size(), 32u);
        EXPECT_EQ(completions[0].handOversBefore + 1, PaymentApp::handOvers().size())
            << "opened before the block";
        EXPECT_EQ(PaymentApp::handOvers().back().amount, "1200");
        // A successful block says only that the order exists; the delegate waits for the payment
        // app.
        EXPECT_TRUE(recorder->outcomes.empty());

        letThePaymentAppReturn();
        // Each outcome maps to one code, with Paid as 0 and Processing as 8000 rather than
        // success.
        EXPECT_EQ(recorder->outcomes, std::vector<int>{expected});
        ASSERT_EQ(appDelegate->returns.size(), 1u) << "the return still goes through the app";
        EXPECT_EQ(appDelegate->returns[0]->scheme(), IpaynowScheme);
    }
}

TEST_F(BmobPayTest, ARefusedOrIncompletePaymentEndsInTheBlockAndOpensNoPaymentApp) {
    // The service reads its steering when it creates the order, on a later turn.
    Bmob::setOrderCreation(BmobOrderCreation::Refused);
    startPayment();
    loop().runFor(0);
    Bmob::setOrderCreation(BmobOrderCreation::Created);
    // A price of 0 is refused as InvalidPayment, although order creation is allowed.
    startPayment(0);
    loop().runFor(0);
    // After Bmob::reset there is no registration, so the third payment also ends with
    // InvalidPayment.
    Bmob::reset();
    startPayment();

    // This also runs the turn that answers the third payment.
    letThePaymentAppReturn();
    ASSERT_EQ(completions.size(), 3u);
    std::vector<std::int64_t> codes;
    for (const auto& completion : completions) {
        EXPECT_FALSE(completion.isSuccessful);
        ASSERT_TRUE(completion.error);
        EXPECT_EQ(completion.error->domain(), BmobPayErrorDomain);
        EXPECT_FALSE(completion.tradeNo);
        codes.push_back(completion.error->code());
    }
    EXPECT_EQ(codes, (std::vector<std::int64_t>{int(BmobPayErrorCode::OrderRefused),
                                                int(BmobPayErrorCode::InvalidPayment),
                                                int(BmobPayErrorCode::InvalidPayment)}));
    EXPECT_TRUE(PaymentApp::handOvers().empty());
    EXPECT_TRUE(recorder->outcomes.empty());
}

TEST_F(BmobPayTest, TwoPaymentsEachKeepTheirOwnTradeNumberAndReportEvenWhenTheAppDropsThem) {
    // Both payments start before any turn, and each block reads its own payment's trade number.
    startPayment();
    startPayment();
    loop().runFor(0);
    ASSERT_EQ(completions.size(), 2u);
    EXPECT_NE(completions[0].tradeNo, completions[1].tradeNo);

    letThePaymentAppReturn();
    // The returned payments were not kept by the test, yet both outcomes still reach the delegate.
    EXPECT_EQ(recorder->outcomes, (std::vector<int>{0, 0}));
}

} // namespace
} // namespace zembu
