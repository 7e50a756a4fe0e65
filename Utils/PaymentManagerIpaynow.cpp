// The Ipaynow channel: the plug-in's pre-sign text of the order, percent-escaped, is signed by the
// app server, and the plug-in pays with the text and its signature. The payment service tells
// the app server the outcome through the order's notify address; the app posts nothing else.
// The service keeps that notification in the data directory until the server takes it, so
// nothing is asked of the server, and no payment starts, while that file cannot be written.

#include "Utils/Log.h"
#include "Utils/NetworkManager.h"
#include "Utils/PaymentManager.h"
#include "Utils/PaymentTexts.h"
#include "app/Constants.h"
#include "platform/clients/PaymentNotifier.h"
#include "platform/clients/ipaynow/IpaynowPlugin.h"
#include "platform/clients/ipaynow/IpaynowPreSignMessage.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/RunLoop.h"
#include "platform/json/JsonText.h"

#include <utility>

namespace zembu {

void PaymentManager::startIpaynow(const PaymentOrder& order) {
    // The order fields travel as they are or the payment does not start: with their bytes replaced
    // the service would tell the server of another order than the one paid.
    auto reserved = JsonText::of(order.orderFields);
    if (!reserved) {
        log.error("no Ipaynow payment: the fields of order " + order.orderNo +
                  " hold text that is not UTF-8");
        return;
    }
    if (!PaymentNotifier::of(PaymentService::Ipaynow)->canKeepNotifications())
        return refuseUnkeptOrder("Ipaynow");
    auto message = IpaynowPreSignMessage::create();
    message->appId = IpaynowAppID();
    message->consumerId = order.account;
    message->consumerName = "QQ账号";
    message->mhtOrderNo = order.orderNo;
    message->mhtOrderName = title(order.productId);
    message->mhtOrderType = "01";
    message->mhtCurrencyType = "156";
    message->mhtOrderAmt = PaymentTexts::ipaynowOrderAmount(price(order.productId));
    message->mhtOrderDetail = title(order.productId);
    message->mhtOrderStartTime = order.dateFormatter->string(RunLoop::main().now());
    message->notifyUrl = ServerBaseURL() + "/api/v1/purchase/ipaynow_callback";
    message->mhtCharset = "UTF-8";
    message->mhtOrderTimeOut = "3600";
    message->payChannelType = "12";
    IpaynowPlugin::registerProduct_quantity_orderNo(std::string(rawValue(order.productId)), 1, order.orderNo);
    message->mhtReserved = std::move(*reserved);

    auto preSignText = message->generatePresignMessage();
    auto escaped = NSURL::percentEscape(preSignText);
    log.debug("sign_data=" + escaped);
    NetworkManager::sharedInstance().signIpaynow(
        escaped, [self = self(), preSignText, presenting = order.presentingViewController](
                     JsonResponse response) { self->handleIpaynowSign(response, preSignText, presenting); });
}

void PaymentManager::handleIpaynowSign(const JsonResponse& response, const std::string& preSignText,
                                       const std::shared_ptr<UIViewController>& presentingViewController) {
    if (auto* failure = response.failure()) {
        log.error(failure->json ? failure->json->description() : "no reply");
        log.error(failure->error.description());
        return;
    }
    const auto& reply = response.success()->json;
    log.debug(reply ? reply->description() : "no reply");
    auto signature = reply ? (*reply)["data"].string() : std::nullopt;
    if (!signature) {
        // No payment with an empty signature: the service would refuse it anyway.
        log.error("the sign reply has no signature under \"data\"; no payment");
        return;
    }
    auto payText = PaymentTexts::ipaynowPayText(preSignText, *signature);
    log.debug("payData: " + payText);
    IpaynowPlugin::payWithData_urlScheme_viewController_delegate(payText, IpaynowScheme(),
                                                                 presentingViewController, self());
}

} // namespace zembu
