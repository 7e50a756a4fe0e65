/*
 * Tests PendingPayment, which holds one pending order number and its recorded outcome and answers
 * a payment app's return address. It answers only for that exact order, only once an outcome is
 * recorded, and only once. It returns the recorded outcome, not the address's resultStatus.
 * Starting another order replaces the pending one and drops any earlier outcome.
 */
#include "platform/clients/PendingPayment.h"
#include "platform/clients/PaymentApp.h"
#include "platform/foundation/NSURL.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

// Order numbers are compared whole, so this value with "0" appended does not match.
constexpr const char* Pending = "20160105163000123";

// Wraps a query in a safepay return address, as the payment app would send it.
std::optional<int> returnFor(PendingPayment& payment, const std::string& query) {
    return payment.takeReturn(*NSURL::URLWithString("zembu://safepay/?" + query));
}

TEST(PendingPaymentTest, OnlyTheReturnOfThePendingOrderIsTakenOnceItsPaymentHasEnded) {
    PendingPayment payment("client");
    EXPECT_EQ(returnFor(payment, "resultStatus=9000&orderNo=123456789"), std::nullopt) << "nothing pending";

    payment.start(Pending);
    const std::pair<const char*, std::string> tooEarly[] = {
        {"unknown order", "resultStatus=9000&orderNo=123456789"},
        {"no order", "resultStatus=9000"},
        {"order as a prefix", std::string("orderNo=") + Pending + "0"},
        {"payment not ended", std::string("resultStatus=9000&orderNo=") + Pending},
    };
    for (const auto& [name, query] : tooEarly)
        EXPECT_EQ(returnFor(payment, query), std::nullopt) << name;

    // An outcome for another order leaves the pending one unanswered.
    payment.recordOutcome("123456789", PaymentApp::StatusPaid); // another order's payment
    payment.recordOutcome(Pending, PaymentApp::StatusCancelled);
    // The address says paid; the service's record says cancelled.
    EXPECT_EQ(returnFor(payment, std::string("resultStatus=9000&orderNo=") + Pending),
              PaymentApp::StatusCancelled);
    EXPECT_EQ(returnFor(payment, std::string("resultStatus=9000&orderNo=") + Pending), std::nullopt)
        << "already answered";
}

TEST(PendingPaymentTest, ANewOrderReplacesThePendingOneAndItsOutcome) {
    PendingPayment payment("client");
    payment.start("1111111111");
    payment.recordOutcome("1111111111", PaymentApp::StatusPaid);
    // The new order discards the outcome recorded for the first.
    payment.start("2222222222");
    EXPECT_EQ(returnFor(payment, "orderNo=1111111111"), std::nullopt);
    EXPECT_EQ(returnFor(payment, "orderNo=2222222222"), std::nullopt) << "its own payment has not ended";
    payment.recordOutcome("2222222222", PaymentApp::StatusFailed);
    EXPECT_EQ(returnFor(payment, "orderNo=2222222222"), PaymentApp::StatusFailed);
}

} // namespace
} // namespace zembu
