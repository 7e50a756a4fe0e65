// The Alipay channel through the BeeCloud client: the request carries the order number and the
// order fields, so the BeeCloud service holds the whole order; the app posts nothing and only
// shows the outcome. The service keeps a paid bill's notification in the data directory until the
// app server takes it, so no payment starts while that file cannot be written.

#include "Utils/Log.h"
#include "Utils/PaymentManager.h"
#include "Utils/PaymentTexts.h"
#include "platform/clients/PaymentNotifier.h"
#include "platform/clients/beecloud/BeeCloud.h"

namespace zembu {

namespace {

// The app's own URL scheme, under which the Alipay app returns.
constexpr const char* ReturnScheme = "zembu";

} // namespace

void PaymentManager::startBeeCloud(const PaymentOrder& order) {
    if (!PaymentNotifier::of(PaymentService::BeeCloud)->canKeepNotifications())
        return refuseUnkeptOrder("Alipay");
    auto request = BeeCloudPaymentRequest::create();
    request->channel = BeeCloudChannel::AliApp;
    request->billNo = order.orderNo;
    request->title = title(order.productId);
    request->scheme = ReturnScheme;
    request->totalFee = PaymentTexts::beeCloudTotalFee(price(order.productId));
    request->optional = order.orderFields;
    log.debug(std::string("Beecloud准备: ") + (request->checkParametersAreValid() ? "true" : "false"));
    // Sent whatever the check says: the client answers a bad request through the delegate.
    BeeCloud::sendBCReq(request);
}

void PaymentManager::handleBeeCloudResult(const std::shared_ptr<BeeCloudPaymentResponse>& response) {
    log.debug(response->resultMsg);
    log.debug(response->errDetail);
    showPaymentResult(response->resultMsg);
}

} // namespace zembu
