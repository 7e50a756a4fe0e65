/*
 * Simulates the payment app that payment clients hand orders to. The steered outcome and the list
 * of hand-overs live in one function-local static, which every static method shares and reset
 * restores. handOver records the order and, when its return scheme is valid, schedules a callback
 * on the main run loop ReturnDelay seconds later. That callback reads the outcome, tells the
 * listener its status and then reopens the app with the return URL.
 */
#include "platform/clients/PaymentApp.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIApplication.h"

#include <algorithm>

namespace zembu {

namespace {

struct State {
    PaymentAppOutcome outcome = PaymentAppOutcome::Paid;
    std::vector<PaymentAppOrder> handOvers;
};

State& state() {
    static State current;
    return current;
}

} // namespace

void PaymentApp::handOver(PaymentAppOrder order, ResultListener listener) {
    // Recorded before the scheme check, so a refused order still shows in handOvers.
    state().handOvers.push_back(order);
    if (!NSURL::isScheme(order.returnScheme)) {
        platformLog.error("payment app: \"" + order.returnScheme + "\" is no URL scheme to return under");
        return;
    }
    // The outcome is read when the callback runs, not at hand-over, so a setOutcome in between
    // decides the result.
    RunLoop::main().schedule(ReturnDelay, [order = std::move(order), listener = std::move(listener)] {
        int status = resultStatus(outcome());
        // The listener hears the status before the app is reopened.
        listener(status);
        auto back =
            NSURL::URLWithParts(order.returnScheme, "safepay", std::nullopt, "/",
                                {{"resultStatus", std::to_string(status)}, {"orderNo", order.orderNumber}});
        UIApplication::sharedApplication()->openURL(back, std::string(BundleIdentifier));
    });
}

const std::vector<PaymentAppOrder>& PaymentApp::handOvers() {
    return state().handOvers;
}

PaymentAppOutcome PaymentApp::outcome() {
    return state().outcome;
}

void PaymentApp::setOutcome(PaymentAppOutcome outcome) {
    state().outcome = outcome;
}

// "600" passes; "0600", "0", "", "6.00" and any text longer than 12 digits do not.
bool PaymentApp::isAmountInFen(std::string_view text) {
    return !text.empty() && text.size() <= 12 && text.front() != '0' &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int PaymentApp::resultStatus(PaymentAppOutcome outcome) {
    switch (outcome) {
    case PaymentAppOutcome::Paid:
        return StatusPaid;
    case PaymentAppOutcome::Cancelled:
        return StatusCancelled;
    case PaymentAppOutcome::Failed:
        return StatusFailed;
    case PaymentAppOutcome::Network:
        return StatusNetworkError;
    case PaymentAppOutcome::Processing:
        return StatusProcessing;
    }
    // Reached only for a value outside the enum's named ones.
    return StatusFailed;
}

std::string PaymentApp::resultText(int resultStatus) {
    switch (resultStatus) {
    case StatusPaid:
        return "支付成功";
    case StatusFailed:
        return "订单支付失败";
    case StatusProcessing:
        return "正在处理中";
    case StatusCancelled:
        return "用户中途取消";
    case StatusNetworkError:
        return "网络连接出错";
    // Any status other than the five above, e.g. 1234.
    default:
        return "未知错误";
    }
}

void PaymentApp::reset() {
    state() = State{};
}

} // namespace zembu
