#include "platform/clients/ipaynow/IpaynowPlugin.h"

#include "platform/clients/PaymentApp.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <map>

namespace zembu {

namespace {

struct State {
    std::vector<IpaynowPlugin::ProductRegistration> registrations;
    int foregroundNotices = 0;
    std::map<std::string, std::weak_ptr<IpaynowPluginDelegate>> underWay; // by order number
};

State& state() {
    static State current;
    return current;
}

// The first value of each name; a pair without "=" is ignored.
std::map<std::string, std::string> readPayData(const std::string& payData) {
    std::map<std::string, std::string> fields;
    std::string_view rest = payData;
    while (!rest.empty()) {
        auto end = std::min(rest.find('&'), rest.size());
        auto pair = rest.substr(0, end);
        rest = end < rest.size() ? rest.substr(end + 1) : std::string_view();
        if (auto equals = pair.find('='); equals != std::string_view::npos)
            fields.emplace(std::string(pair.substr(0, equals)), std::string(pair.substr(equals + 1)));
    }
    return fields;
}

std::optional<std::string> problemWith(std::map<std::string, std::string>& fields,
                                       const std::string& urlScheme) {
    for (const char* required : {"mhtOrderNo", "mhtSignature", "mhtSignType"}) {
        if (fields[required].empty())
            return std::string(required) + " is missing";
    }
    if (!PaymentApp::isAmountInFen(fields["mhtOrderAmt"]))
        return "mhtOrderAmt must be a whole number of fen above 0";
    if (!NSURL::isScheme(urlScheme))
        return "\"" + urlScheme + "\" is not a URL scheme";
    return std::nullopt;
}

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

} // namespace

void IpaynowPlugin::registerProduct_quantity_orderNo(const std::string& productId, std::int64_t quantity,
                                                     const std::string& orderNo) {
    state().registrations.push_back({productId, quantity, orderNo});
}

bool IpaynowPlugin::payWithData_urlScheme_viewController_delegate(
    const std::string& payData, const std::string& urlScheme, const std::shared_ptr<UIViewController>&,
    std::weak_ptr<IpaynowPluginDelegate> delegate) {
    auto fields = readPayData(payData);
    if (auto problem = problemWith(fields, urlScheme)) {
        platformLog.error("Ipaynow: payment refused: " + *problem);
        RunLoop::main().post([delegate, problem] {
            if (auto strong = delegate.lock())
                strong->ipaynowPluginResult_errorCode_errorInfo(IpaynowPayResult::Fail, "PE001", *problem);
        });
        return false;
    }
    const auto& orderNo = fields["mhtOrderNo"];
    state().underWay[orderNo] = std::move(delegate);
    PaymentApp::handOver({urlScheme, orderNo, fields["mhtOrderAmt"], fields["mhtOrderName"]});
    return true;
}

void IpaynowPlugin::willEnterForeground() {
    ++state().foregroundNotices;
}

bool IpaynowPlugin::application_openURL_sourceApplication_annotation(UIApplication&,
                                                                     const std::shared_ptr<NSURL>& url,
                                                                     const std::optional<std::string>&,
                                                                     const Id&) {
    if (!url || url->host() != "safepay")
        return false;
    auto status = PaymentApp::resultStatusOf(*url);
    auto orderNo = url->queryValue("orderNo");
    auto found = orderNo ? state().underWay.find(*orderNo) : state().underWay.end();
    if (!status || found == state().underWay.end()) {
        platformLog.warning("Ipaynow: no payment under way for " + url->absoluteString());
        return false;
    }
    auto delegate = found->second.lock();
    state().underWay.erase(found);
    if (!delegate)
        return true;
    if (*status == PaymentApp::StatusPaid)
        delegate->ipaynowPluginResult_errorCode_errorInfo(IpaynowPayResult::Success, std::nullopt,
                                                          std::nullopt);
    else
        delegate->ipaynowPluginResult_errorCode_errorInfo(resultFor(*status), std::to_string(*status),
                                                          PaymentApp::resultText(*status));
    return true;
}

const std::vector<IpaynowPlugin::ProductRegistration>& IpaynowPlugin::registeredProducts() {
    return state().registrations;
}

int IpaynowPlugin::foregroundNotices() {
    return state().foregroundNotices;
}

void IpaynowPlugin::reset() {
    state() = State{};
}

} // namespace zembu
