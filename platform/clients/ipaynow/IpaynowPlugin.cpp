/*
 * Runs an Ipaynow payment against a simulated service with process-wide State. payWithData parses
 * and checks the pay text, records its order as pending, keeps the delegate weakly and hands the
 * payment to the payment app. When that app ends, paymentEnded has the service notify the merchant
 * of a paid order and records the outcome. application_openURL matches the app's return against
 * the pending order and reports its status once to the delegate. Product registrations and
 * foreground notices are only stored for reading back.
 */
#include "platform/clients/ipaynow/IpaynowPlugin.h"

#include "platform/clients/PaymentApp.h"
#include "platform/clients/PaymentNotifier.h"
#include "platform/clients/PendingPayment.h"
#include "platform/clients/ServiceNumber.h"
#include "platform/clients/ipaynow/IpaynowNotification.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <utility>

namespace zembu {

namespace {

// pendingDelegate belongs to the pending order, and a new payment replaces it.
struct State {
    std::vector<IpaynowPlugin::ProductRegistration> registrations;
    int foregroundNotices = 0;
    PendingPayment pending{"Ipaynow"};
    std::weak_ptr<IpaynowPluginDelegate> pendingDelegate;
    std::optional<std::string> signSecret;
};

State& state() {
    static State current;
    return current;
}

// The first value of each name; a pair without "=" is ignored.
IpaynowNotification::Fields readPayData(const std::string& payData) {
    // Splits at "&" and at the first "=" of each pair, without unescaping. For example,
    // "a=1&a=2&b&c=x=y" gives a as "1" and c as "x=y": emplace keeps the first a, and b is
    // skipped.
    IpaynowNotification::Fields fields;
    std::string_view rest = payData;
    while (!rest.empty()) {
        // find gives npos when no "&" remains; min turns that into the end of the text, so the
        // last pair is taken whole.
        auto end = std::min(rest.find('&'), rest.size());
        auto pair = rest.substr(0, end);
        rest = end < rest.size() ? rest.substr(end + 1) : std::string_view();
        if (auto equals = pair.find('='); equals != std::string_view::npos)
            fields.emplace(std::string(pair.substr(0, equals)), std::string(pair.substr(equals + 1)));
    }
    return fields;
}

// "" for a field the pay text does not hold.
std::string valueOf(const IpaynowNotification::Fields& fields, const std::string& name) {
    auto found = fields.find(name);
    return found == fields.end() ? "" : found->second;
}

std::optional<std::string> problemWith(const IpaynowNotification::Fields& fields, const std::string& urlScheme) {
    // Empty and absent fields fail alike, since valueOf gives "" for both.
    for (const char* required : {"mhtOrderNo", "mhtSignature", "mhtSignType"}) {
        if (valueOf(fields, required).empty())
            return std::string(required) + " is missing";
    }
    if (!PaymentApp::isAmountInFen(valueOf(fields, "mhtOrderAmt")))
        return "mhtOrderAmt must be a whole number of fen above 0";
    if (!NSURL::isScheme(urlScheme))
        return "\"" + urlScheme + "\" is not a URL scheme";
    return std::nullopt;
}

// Processing and any unknown status map to Unknown, while Failed and network error both map to
// Fail.
IpaynowPayResult resultFor(int resultStatus) {
    switch (resultStatus) {
    case PaymentApp::StatusPaid:
        return IpaynowPayResult::Success;
    case PaymentApp::StatusCancelled:
        return IpaynowPayResult::Cancel;
    case PaymentApp::StatusFailed:
    case PaymentApp::StatusNetworkError:
        return IpaynowPayResult::Fail;
    default:
        return IpaynowPayResult::Unknown;
    }
}

// Tells the merchant's server of a paid order. False only when its notification could not be
// kept: a service without a record of the payment takes no money.
bool notifyPaid(const IpaynowNotification::Fields& payFields) {
    auto orderNo = valueOf(payFields, "mhtOrderNo");
    // Without a notifyUrl or a sign secret, the payment still counts as paid and only the log
    // records that the merchant was not told.
    if (valueOf(payFields, "notifyUrl").empty()) {
        platformLog.error("Ipaynow: paid order " + orderNo + " has no notifyUrl; nothing is notified");
        return true;
    }
    if (!state().signSecret) {
        platformLog.error("Ipaynow: no sign secret (setting IpaynowSignSecret); paid order " + orderNo +
                          " is not notified");
        return true;
    }
    return PaymentNotifier::of(PaymentService::Ipaynow)
        ->send(IpaynowNotification::request(payFields, ServiceNumber::make(ServiceNumber::Decimal, 20),
                                            *state().signSecret),
               "Ipaynow notification of order " + orderNo);
}

// The service's side once the payment app has ended: it tells the merchant's server of a paid
// order, and keeps the outcome that the app is told.
void paymentEnded(const IpaynowNotification::Fields& payFields, int resultStatus) {
    auto orderNo = valueOf(payFields, "mhtOrderNo");
    // A paid status whose notice could not be kept becomes Failed before it is recorded, so the
    // return reports failure.
    if (resultStatus == PaymentApp::StatusPaid && !notifyPaid(payFields)) {
        platformLog.error("Ipaynow: order " + orderNo +
                          " could not be recorded as paid; the payment fails and nothing is taken");
        resultStatus = PaymentApp::StatusFailed;
    }
    state().pending.recordOutcome(orderNo, resultStatus);
}

} // namespace

void IpaynowPlugin::registerProduct_quantity_orderNo(const std::string& productId, std::int64_t quantity,
                                                     const std::string& orderNo) {
    state().registrations.push_back({productId, quantity, orderNo});
}

bool IpaynowPlugin::payWithData_urlScheme_viewController_delegate(
    const std::string& payData, const std::string& urlScheme, const std::shared_ptr<UIViewController>&,
    std::weak_ptr<IpaynowPluginDelegate> delegate) {
    auto fields = readPayData(payData);
    // Refusals are posted, so the delegate hears Fail with code PE001 after this call has returned
    // false; nothing is made pending.
    if (auto problem = problemWith(fields, urlScheme)) {
        platformLog.error("Ipaynow: payment refused: " + *problem);
        RunLoop::main().post([delegate, problem] {
            if (auto strong = delegate.lock())
                strong->ipaynowPluginResult_errorCode_errorInfo(IpaynowPayResult::Fail, "PE001", *problem);
        });
        return false;
    }
    auto orderNo = valueOf(fields, "mhtOrderNo");
    // Starting here replaces any earlier order and its delegate, so one order is pending at a
    // time.
    state().pending.start(orderNo);
    state().pendingDelegate = std::move(delegate);
    PaymentApp::handOver({urlScheme, orderNo, valueOf(fields, "mhtOrderAmt"), valueOf(fields, "mhtOrderName")},
                         [fields](int resultStatus) { paymentEnded(fields, resultStatus); });
    return true;
}

void IpaynowPlugin::willEnterForeground() {
    // Only counted; the pending payment is left as it is.
    ++state().foregroundNotices;
}

bool IpaynowPlugin::application_openURL_sourceApplication_annotation(UIApplication&,
                                                                     const std::shared_ptr<NSURL>& url,
                                                                     const std::optional<std::string>&,
                                                                     const Id&) {
    if (!url || url->host() != "safepay")
        return false;
    // A return that PendingPayment does not take gives false, leaving the URL to other handlers.
    auto status = state().pending.takeReturn(*url);
    if (!status)
        return false;
    // The delegate is cleared before use, so it hears at most one result per payment. A destroyed
    // delegate still leaves the URL handled.
    auto delegate = std::exchange(state().pendingDelegate, {}).lock();
    if (!delegate)
        return true;
    // Success carries no code or text. Any other end carries the numeric status as the code and
    // its result text as the info.
    if (*status == PaymentApp::StatusPaid)
        delegate->ipaynowPluginResult_errorCode_errorInfo(IpaynowPayResult::Success, std::nullopt,
                                                          std::nullopt);
    else
        delegate->ipaynowPluginResult_errorCode_errorInfo(resultFor(*status), std::to_string(*status),
                                                          PaymentApp::resultText(*status));
    return true;
}

void IpaynowPlugin::setSignSecret(std::optional<std::string> secret) {
    state().signSecret = std::move(secret);
}

// Every registration is kept in call order, duplicates included.
const std::vector<IpaynowPlugin::ProductRegistration>& IpaynowPlugin::registeredProducts() {
    return state().registrations;
}

int IpaynowPlugin::foregroundNotices() {
    return state().foregroundNotices;
}

void IpaynowPlugin::reset() {
    // Clears the registrations, the foreground count, the pending order, its delegate and the sign
    // secret.
    state() = State{};
}

} // namespace zembu
