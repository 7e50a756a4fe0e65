#include "platform/storekit/SKPaymentQueue.h"
#include "platform/storekit/SandboxStore.h"
#include "support/SandboxFixture.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

using State = SKPaymentTransactionState;

class QueueRecorder : public SKPaymentTransactionObserver {
public:
    void paymentQueue_updatedTransactions(
        SKPaymentQueue&, const std::vector<std::shared_ptr<SKPaymentTransaction>>& transactions) override {
        deliveries.push_back(transactions);
        for (const auto& transaction : transactions) {
            states.push_back(transaction->transactionState());
            if (finishes && transaction->transactionState() != State::Purchasing)
                SKPaymentQueue::defaultQueue()->finishTransaction(transaction);
        }
    }
    void paymentQueue_removedTransactions(
        SKPaymentQueue&, const std::vector<std::shared_ptr<SKPaymentTransaction>>& transactions) override {
        removed.insert(removed.end(), transactions.begin(), transactions.end());
    }

    bool finishes = false;
    std::vector<std::vector<std::shared_ptr<SKPaymentTransaction>>> deliveries;
    std::vector<State> states;
    std::vector<std::shared_ptr<SKPaymentTransaction>> removed;
};

class SKPaymentQueueTest : public testing::SandboxFixture {
protected:
    static std::shared_ptr<SKPayment> paymentFor(const std::string& productIdentifier) {
        auto payment = std::make_shared<SKPayment>();
        payment->productIdentifier = productIdentifier;
        return payment;
    }
    // Adds a payment and lets the store's dialogue end.
    static void buy(const std::string& productIdentifier) {
        SKPaymentQueue::defaultQueue()->addPayment(paymentFor(productIdentifier));
        loop().runFor(SKPaymentQueue::ConfirmationDelay + 0.5);
    }
};

TEST_F(SKPaymentQueueTest, APurchaseIsPurchasingFirstThenTheSteeredOutcome) {
    struct Case {
        StoreOutcome outcome;
        State state;
        std::optional<SKErrorCode> error;
    };
    const Case cases[] = {
        {StoreOutcome::Purchased, State::Purchased, std::nullopt},
        {StoreOutcome::Failed, State::Failed, SKErrorCode::Unknown},
        {StoreOutcome::Cancelled, State::Failed, SKErrorCode::PaymentCancelled},
        {StoreOutcome::Deferred, State::Deferred, std::nullopt},
    };
    for (const auto& [outcome, state, error] : cases) {
        SCOPED_TRACE(int(state));
        SandboxStore::setOutcome(outcome);
        auto observer = std::make_shared<QueueRecorder>();
        auto queue = SKPaymentQueue::defaultQueue();
        queue->addTransactionObserver(observer);
        auto payment = paymentFor("1000zan");
        payment->applicationUsername = "user-1";
        queue->addPayment(payment);
        payment->productIdentifier = "changed after adding";
        EXPECT_TRUE(observer->states.empty()) << "delivered inside addPayment";

        loop().runFor(0);
        EXPECT_EQ(observer->states, std::vector<State>{State::Purchasing});
        loop().runFor(SKPaymentQueue::ConfirmationDelay);
        ASSERT_EQ(observer->states, (std::vector<State>{State::Purchasing, state}));

        auto transaction = observer->deliveries.back().at(0);
        EXPECT_EQ(transaction, observer->deliveries.front().at(0)) << "one object per transaction";
        EXPECT_EQ(transaction->payment()->productIdentifier, "1000zan");
        EXPECT_EQ(transaction->payment()->applicationUsername, "user-1");
        EXPECT_EQ(transaction->transactionIdentifier().has_value(), state == State::Purchased);
        if (error)
            EXPECT_EQ(transaction->error()->code(), int(*error));
        else
            EXPECT_FALSE(transaction->error());
        queue->finishTransaction(transaction);
        queue->removeTransactionObserver(observer);
    }
}

TEST_F(SKPaymentQueueTest, PaymentsTheStoreCannotTakeFailAtOnce) {
    auto observer = std::make_shared<QueueRecorder>();
    auto queue = SKPaymentQueue::defaultQueue();
    queue->addTransactionObserver(observer);

    SandboxStore::setPayments(StorePayments::Refused);
    EXPECT_FALSE(SKPaymentQueue::canMakePayments());
    queue->addPayment(paymentFor("qqzan"));
    SandboxStore::setPayments(StorePayments::Allowed);
    queue->addPayment(paymentFor("no-such-product"));
    auto none = paymentFor("qqzan");
    none->quantity = 0;
    queue->addPayment(none);
    loop().runFor(0);

    ASSERT_EQ(observer->deliveries.size(), 1u);
    std::vector<std::int64_t> codes;
    for (const auto& transaction : observer->deliveries[0]) {
        EXPECT_EQ(transaction->transactionState(), State::Failed);
        codes.push_back(transaction->error()->code());
    }
    EXPECT_EQ(codes, (std::vector<std::int64_t>{int(SKErrorCode::PaymentNotAllowed),
                                                int(SKErrorCode::PaymentInvalid),
                                                int(SKErrorCode::PaymentInvalid)}));
}

TEST_F(SKPaymentQueueTest, AnUnfinishedPurchaseIsDeliveredAgainInANewProcessAndAFinishedOneIsGone) {
    auto observer = std::make_shared<QueueRecorder>();
    SKPaymentQueue::defaultQueue()->addTransactionObserver(observer);
    buy("qqzan");
    buy("4000zan");
    auto finished = observer->deliveries.at(1).at(0);
    auto unfinished = observer->deliveries.at(3).at(0);
    SKPaymentQueue::defaultQueue()->finishTransaction(finished);
    loop().runFor(0);
    EXPECT_EQ(observer->removed, std::vector<std::shared_ptr<SKPaymentTransaction>>{finished});

    startNewProcess();
    auto later = std::make_shared<QueueRecorder>();
    auto queue = SKPaymentQueue::defaultQueue();
    loop().runFor(5);
    EXPECT_TRUE(later->deliveries.empty());
    EXPECT_EQ(observer->deliveries.size(), 4u) << "the old process's observer heard of the new queue";

    queue->addTransactionObserver(later);
    loop().runFor(0);
    ASSERT_EQ(later->deliveries.size(), 1u);
    ASSERT_EQ(later->deliveries[0].size(), 1u);
    auto again = later->deliveries[0][0];
    EXPECT_EQ(again->transactionState(), State::Purchased);
    EXPECT_EQ(again->payment()->productIdentifier, "4000zan");
    EXPECT_EQ(again->transactionIdentifier(), unfinished->transactionIdentifier());

    queue->finishTransaction(again);
    startNewProcess();
    auto third = std::make_shared<QueueRecorder>();
    SKPaymentQueue::defaultQueue()->addTransactionObserver(third);
    loop().runFor(5);
    EXPECT_TRUE(third->deliveries.empty());
    EXPECT_TRUE(SKPaymentQueue::defaultQueue()->transactions().empty());
}

TEST_F(SKPaymentQueueTest, WithNoObserverNothingIsDeliveredUntilOneIsAdded) {
    buy("qqzan");
    auto observer = std::make_shared<QueueRecorder>();
    loop().runFor(5);
    EXPECT_TRUE(observer->deliveries.empty());

    SKPaymentQueue::defaultQueue()->addTransactionObserver(observer);
    EXPECT_TRUE(observer->deliveries.empty()) << "delivered inside addTransactionObserver";
    loop().runFor(0);
    EXPECT_EQ(observer->states, std::vector<State>{State::Purchased}) << "only the state it is in now";
}

TEST_F(SKPaymentQueueTest, ADestroyedObserverHearsNothing) {
    auto observer = std::make_shared<QueueRecorder>();
    std::weak_ptr<QueueRecorder> watch = observer;
    SKPaymentQueue::defaultQueue()->addTransactionObserver(observer);
    observer.reset();
    EXPECT_TRUE(watch.expired());
    buy("qqzan"); // would crash on a dangling observer
    EXPECT_EQ(SKPaymentQueue::defaultQueue()->transactions().size(), 1u);
}

TEST_F(SKPaymentQueueTest, APurchaseCutShortByTheProcessEndingGoesOnInTheNext) {
    SKPaymentQueue::defaultQueue()->addPayment(paymentFor("8000zan"));
    startNewProcess();
    auto observer = std::make_shared<QueueRecorder>();
    SKPaymentQueue::defaultQueue()->addTransactionObserver(observer);
    loop().runFor(SKPaymentQueue::ConfirmationDelay + 0.5);
    EXPECT_EQ(observer->states, (std::vector<State>{State::Purchasing, State::Purchased}));
}

TEST_F(SKPaymentQueueTest, FailedAndDeferredTransactionsStayUntilFinishedAndPurchasingOnesCannotBeFinished) {
    auto observer = std::make_shared<QueueRecorder>();
    auto queue = SKPaymentQueue::defaultQueue();
    queue->addTransactionObserver(observer);
    SandboxStore::setOutcome(StoreOutcome::Cancelled);
    buy("qqzan");
    SandboxStore::setOutcome(StoreOutcome::Deferred);
    queue->addPayment(paymentFor("rate"));
    loop().runFor(0);
    queue->finishTransaction(observer->deliveries.back().at(0)); // still purchasing: refused
    loop().runFor(SKPaymentQueue::ConfirmationDelay);
    EXPECT_EQ(queue->transactions().size(), 2u);

    startNewProcess();
    auto later = std::make_shared<QueueRecorder>();
    later->finishes = true;
    SKPaymentQueue::defaultQueue()->addTransactionObserver(later);
    loop().runFor(0);
    EXPECT_EQ(later->states, (std::vector<State>{State::Failed, State::Deferred}));
    EXPECT_EQ(later->deliveries[0][0]->error()->code(), int(SKErrorCode::PaymentCancelled));
    EXPECT_TRUE(SKPaymentQueue::defaultQueue()->transactions().empty());
}

TEST_F(SKPaymentQueueTest, TransactionIdentifiersAreNeverReused) {
    auto observer = std::make_shared<QueueRecorder>();
    observer->finishes = true;
    SKPaymentQueue::defaultQueue()->addTransactionObserver(observer);
    buy("qqzan");
    startNewProcess();
    SKPaymentQueue::defaultQueue()->addTransactionObserver(observer);
    buy("qqzan");

    std::set<std::string> identifiers;
    for (const auto& delivery : observer->deliveries) {
        for (const auto& transaction : delivery) {
            if (auto identifier = transaction->transactionIdentifier()) {
                EXPECT_EQ(identifier->size(), 16u);
                identifiers.insert(*identifier);
            }
        }
    }
    EXPECT_EQ(identifiers.size(), 2u);
}

} // namespace
} // namespace zembu
