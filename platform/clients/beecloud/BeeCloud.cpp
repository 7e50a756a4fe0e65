#include "platform/clients/beecloud/BeeCloud.h"

#include "platform/clients/PaymentApp.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/RunLoop.h"

#include <map>

namespace zembu {

namespace {

struct State {
    bool registered = false;
    std::weak_ptr<BeeCloudDelegate> delegate;
    std::map<std::string, std::shared_ptr<BCPayReq>> underWay; // by bill number
};

State& state() {
    static State current;
    return current;
}

void answer(const std::shared_ptr<BCPayResp>& response) {
    if (auto delegate = state().delegate.lock())
        delegate->onBeeCloudResp(response);
    else
        platformLog.warning("BeeCloud: no delegate for the answer \"" + response->resultMsg + "\"");
}

std::shared_ptr<BCPayResp> responseFor(int resultStatus) {
    auto response = std::make_shared<BCPayResp>();
    switch (resultStatus) {
    case PaymentApp::StatusPaid:
        response->resultCode = BCResultCode::Success;
        response->resultMsg = "支付成功";
        return response;
    case PaymentApp::StatusCancelled:
        response->resultCode = BCResultCode::UserCancel;
        response->resultMsg = "用户取消支付";
        break;
    case PaymentApp::StatusNetworkError:
        response->resultCode = BCResultCode::SentFail;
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

} // namespace

bool BeeCloud::initWithAppID_appSecret_sandbox(const std::string& appId, const std::string& appSecret,
                                               BeeCloudMode mode) {
    state().registered = !appId.empty() && !appSecret.empty();
    if (!state().registered)
        platformLog.error("BeeCloud: registration needs an app id and an app secret");
    else
        platformLog.debug(std::string("BeeCloud: registered in ") +
                          (mode == BeeCloudMode::Live ? "live" : "sandbox") + " mode");
    return state().registered;
}

void BeeCloud::setBeeCloudDelegate(std::weak_ptr<BeeCloudDelegate> delegate) {
    state().delegate = std::move(delegate);
}

bool BeeCloud::sendBCReq(const std::shared_ptr<BCPayReq>& request) {
    if (!request)
        return false;
    auto problem = state().registered ? request->parameterProblem() : "the client is not registered";
    if (problem) {
        auto response = std::make_shared<BCPayResp>();
        response->resultMsg = "支付失败";
        response->errDetail = *problem;
        response->request = request;
        RunLoop::main().post([response] { answer(response); });
        return false;
    }
    state().underWay[request->billNo] = request;
    PaymentApp::handOver({request->scheme, request->billNo, request->totalFee, request->title});
    return true;
}

bool BeeCloud::handleOpenUrl(const std::shared_ptr<NSURL>& url) {
    if (!url || url->host() != "safepay")
        return false;
    auto status = PaymentApp::resultStatusOf(*url);
    if (!status) {
        platformLog.error("BeeCloud: no result status in " + url->absoluteString());
        return false;
    }
    auto response = responseFor(*status);
    if (auto billNo = url->queryValue("orderNo")) {
        if (auto found = state().underWay.find(*billNo); found != state().underWay.end()) {
            response->request = found->second;
            state().underWay.erase(found);
        }
    }
    answer(response);
    return true;
}

void BeeCloud::reset() {
    state() = State{};
}

} // namespace zembu
