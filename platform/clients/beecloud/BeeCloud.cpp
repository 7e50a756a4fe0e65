/*
 * Keeps the BeeCloud client's process-wide state in one static State and runs each payment through
 * it. sendBCReq checks the request, records its bill as pending and hands it to the payment app.
 * When that app ends, paymentEnded has the simulated service notify the merchant of a paid bill
 * and records the outcome. handleOpenUrl later matches the app's return against the pending bill,
 * turns the status into a response with responseFor and passes it to the delegate through answer.
 */
#include "platform/clients/beecloud/BeeCloud.h"

#include "platform/clients/PaymentApp.h"
#include "platform/clients/PaymentNotifier.h"
#include "platform/clients/PendingPayment.h"
#include "platform/clients/beecloud/BeeCloudWebhook.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/RunLoop.h"

#include <optional>
#include <utility>

namespace zembu {

namespace {

// One bill at a time: a second sendBCReq before the return replaces pendingRequest.
struct State {
    std::optional<std::string> appId; // set by a good registration
    std::weak_ptr<BeeCloudDelegate> delegate;
    std::shared_ptr<BeeCloudPaymentRequest> pendingRequest;
    PendingPayment pending{"BeeCloud"};
    std::string webhookURL;
    std::optional<std::string> masterSecret; // secret
};

// A function-local static made on first use; reset assigns new contents rather than a new object,
// so this reference stays valid.
State& state() {
    static State current;
    return current;
}

// When the delegate has been destroyed, the response is dropped and only logged.
void answer(const std::shared_ptr<BeeCloudPaymentResponse>& response) {
    if (auto delegate = state().delegate.lock())
        delegate->onBeeCloudResp(response);
    else
        platformLog.warning("BeeCloud: no delegate for the answer \"" + response->resultMsg + "\"");
}

// Paid returns early, which leaves errDetail empty. Every other status gets errDetail built from
// the status text followed by its number in brackets. Processing and unknown statuses keep the
// default Common code.
std::shared_ptr<BeeCloudPaymentResponse> responseFor(int resultStatus) {
    auto response = std::make_shared<BeeCloudPaymentResponse>();
    switch (resultStatus) {
    case PaymentApp::StatusPaid:
        response->resultCode = BeeCloudResultCode::Success;
        response->resultMsg = "支付成功";
        return response;
    case PaymentApp::StatusCancelled:
        response->resultCode = BeeCloudResultCode::UserCancel;
        response->resultMsg = "用户取消支付";
        break;
    case PaymentApp::StatusNetworkError:
        response->resultCode = BeeCloudResultCode::SentFail;
        response->resultMsg = "网络连接出错";
        break;
    case PaymentApp::StatusProcessing:
        response->resultMsg = "支付结果确认中";
        break;
    default:
        response->resultMsg = "支付失败";
        break;
    }
    response->errDetail = PaymentApp::resultText(resultStatus) + " (" + std::to_string(resultStatus) + ")";
    return response;
}

// Tells the merchant of a paid bill. False only when its notification could not be written or
// kept: a service without a record of the payment takes no money.
bool notifyPaid(const BeeCloudPaymentRequest& bill, const std::string& appId) {
    // Missing configuration counts as success: the payment stands, and only the log says the
    // merchant was not told.
    if (state().webhookURL.empty()) {
        platformLog.error("BeeCloud: no webhook address; paid bill " + bill.billNo + " is not notified");
        return true;
    }
    if (!state().masterSecret) {
        platformLog.error("BeeCloud: no master secret (setting BeeCloudMasterSecret); paid bill " +
                          bill.billNo + " is not notified");
        return true;
    }
    auto webhook = BeeCloudWebhook::request(state().webhookURL, appId, *state().masterSecret, bill,
                                            RunLoop::main().now());
    // Only a body that cannot be written as JSON text fails the payment at this point.
    if (!webhook) {
        platformLog.error("BeeCloud: the webhook of bill " + bill.billNo + " holds text that is not UTF-8");
        return false;
    }
    return PaymentNotifier::of(PaymentService::BeeCloud)
        ->send(*webhook, "BeeCloud webhook of bill " + bill.billNo);
}

// The service's side once the payment app has ended: it tells the merchant of a paid bill, and
// keeps the outcome that the app is told.
void paymentEnded(const std::shared_ptr<BeeCloudPaymentRequest>& bill, const std::string& appId,
                  int resultStatus) {
    // A paid status whose notice could not be kept becomes Failed before it is recorded, so the
    // app hears of failure.
    if (resultStatus == PaymentApp::StatusPaid && !notifyPaid(*bill, appId)) {
        platformLog.error("BeeCloud: bill " + bill->billNo +
                          " could not be recorded as paid; the payment fails and nothing is taken");
        resultStatus = PaymentApp::StatusFailed;
    }
    state().pending.recordOutcome(bill->billNo, resultStatus);
}

} // namespace

bool BeeCloud::initWithAppID_appSecret_sandbox(const std::string& appId, const std::string& appSecret,
                                               BeeCloudMode mode) {
    // A failed registration also clears an earlier good one, so sendBCReq refuses until a
    // registration succeeds again.
    if (appId.empty() || appSecret.empty()) {
        state().appId.reset();
        platformLog.error("BeeCloud: registration needs an app id and an app secret");
        return false;
    }
    state().appId = appId;
    platformLog.debug(std::string("BeeCloud: registered in ") + (mode == BeeCloudMode::Live ? "live" : "sandbox") +
                      " mode");
    return true;
}

void BeeCloud::setBeeCloudDelegate(std::weak_ptr<BeeCloudDelegate> delegate) {
    state().delegate = std::move(delegate);
}

// A null request gives false, and the delegate hears nothing.
bool BeeCloud::sendBCReq(const std::shared_ptr<BeeCloudPaymentRequest>& request) {
    if (!request)
        return false;
    // Registration is checked first; its text takes the place of the request's own check.
    auto problem = state().appId ? request->parameterProblem() : "the client is not registered";
    if (problem) {
        auto response = std::make_shared<BeeCloudPaymentResponse>();
        response->resultMsg = "支付失败";
        response->errDetail = *problem;
        response->request = request;
        // Posted rather than called, so the delegate hears of the failure only after sendBCReq has
        // returned false.
        RunLoop::main().post([response] { answer(response); });
        return false;
    }
    // No answer is given now; the response comes only from handleOpenUrl once the payment app
    // returns.
    state().pendingRequest = request;
    state().pending.start(request->billNo);
    // The callback copies the app id at send time, so a later registration does not change this
    // bill's webhook.
    PaymentApp::handOver({request->scheme, request->billNo, request->totalFee, request->title},
                         [request, appId = *state().appId](int resultStatus) {
                             paymentEnded(request, appId, resultStatus);
                         });
    return true;
}

bool BeeCloud::handleOpenUrl(const std::shared_ptr<NSURL>& url) {
    if (!url || url->host() != "safepay")
        return false;
    // When PendingPayment does not accept this return, the result is false and the URL is left to
    // other handlers.
    auto resultStatus = state().pending.takeReturn(*url);
    if (!resultStatus)
        return false;
    auto response = responseFor(*resultStatus);
    // exchange empties pendingRequest, so a later return carries no request.
    response->request = std::exchange(state().pendingRequest, nullptr);
    answer(response);
    return true;
}

void BeeCloud::setWebhookURL(std::string url) {
    state().webhookURL = std::move(url);
}

void BeeCloud::setMasterSecret(std::optional<std::string> secret) {
    state().masterSecret = std::move(secret);
}

void BeeCloud::reset() {
    // Assigning a fresh State drops the registration, delegate, pending bill, webhook address and
    // secret at once.
    state() = State{};
}

} // namespace zembu
