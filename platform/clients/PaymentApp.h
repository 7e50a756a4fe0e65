#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zembu {

// How the user's visit to the payment app ends.
enum class PaymentAppOutcome { Paid, Cancelled, Failed, Network, Processing };

// What a payment client hands to the payment app.
struct PaymentAppOrder {
    std::string returnScheme; // the app is reopened under it
    std::string orderNumber;  // carried back in the return address
    std::string amount;       // in fen, as text
    std::string subject;
};

// The simulated payment app that the payment clients hand over to. `ReturnDelay` seconds after a
// hand-over (the user paying) it ends in the steered outcome: first the payment service hears the
// result status (the listener: the service's own record, and its notification of the merchant),
// then the app is reopened the way the phone does, for the order it was handed and no other:
// `UIApplication::openURL` with "<returnScheme>://safepay/?resultStatus=<status>&orderNo=<number>",
// as the app `BundleIdentifier`. Main thread only.
class PaymentApp {
public:
    static constexpr double ReturnDelay = 1.0;
    static constexpr const char* BundleIdentifier = "sandbox.payapp";

    // The payment app's result statuses.
    static constexpr int StatusPaid = 9000;
    static constexpr int StatusFailed = 4000;
    static constexpr int StatusProcessing = 8000;
    static constexpr int StatusCancelled = 6001;
    static constexpr int StatusNetworkError = 6002;

    using ResultListener = std::function<void(int resultStatus)>;
    // An order whose return scheme is not a URL scheme cannot come back; it is refused with a log line.
    static void handOver(PaymentAppOrder order, ResultListener listener);
    // Every order handed over since the last reset, oldest first.
    static const std::vector<PaymentAppOrder>& handOvers();

    // Read when the visit ends.
    static PaymentAppOutcome outcome();
    static void setOutcome(PaymentAppOutcome outcome);

    // Whether the text is an amount the payment app takes: whole fen above 0, no leading zero ("600").
    static bool isAmountInFen(std::string_view text);

    static int resultStatus(PaymentAppOutcome outcome);
    // The payment app's words for a result status.
    static std::string resultText(int resultStatus);

    // Outcome paid, no hand-overs.
    static void reset();
};

} // namespace zembu
