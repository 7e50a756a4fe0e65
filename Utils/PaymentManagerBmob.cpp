// The Bmob channel: as soon as the Bmob service has created its order (before the user has
// paid), the order goes to the app server with the Bmob trade number, through the outbox so that
// it gets there in a later launch if it does not now; the payment's outcome is only shown. The
// Bmob client opens the payment app right after it tells of the order, which nothing here can
// hold back, so the order is in the outbox's file by then, and no payment starts while that file
// cannot be written.

#include "Utils/Log.h"
#include "Utils/NetworkManager.h"
#include "Utils/OrderOutbox.h"
#include "Utils/PaymentManager.h"
#include "Utils/PaymentTexts.h"
#include "app/Constants.h"

namespace zembu {

void PaymentManager::startBmob(const PaymentOrder& order) {
    if (!OrderOutbox::shared()->canKeepOrders())
        return refuseUnkeptOrder("Bmob");
    auto payment = BmobPay::create();
    bmobPay = payment;
    payment->setDelegate(self());
    payment->price = double(price(order.productId));
    payment->productName = title(order.productId);
    payment->body = title(order.productId);
    payment->appScheme = IpaynowScheme();
    payment->payInBackgroundWithBlock(
        [payment, cardType = order.cardType(), account = order.account,
         productId = order.productId](bool isSuccessful, const std::optional<NSError>& error) {
            if (!isSuccessful) {
                log.error("Bmob order not created: " +
                          (error ? error->description() : std::string("no error given")));
                return;
            }
            auto tradeNo = payment->tradeNo().value_or("");
            log.debug("bmob: " + tradeNo);
            OrderOutbox::shared()->post(
                OrderRoute::BmobSign,
                NetworkManager::orderRecord(cardType, account, price(productId), count(productId), tradeNo));
        });
}

void PaymentManager::handleBmobSuccess() {
    showPaymentResult(PaymentTexts::BmobSuccessMessage);
}

void PaymentManager::handleBmobFailure(int code) {
    showPaymentResult(PaymentTexts::bmobFailureMessage(code));
}

} // namespace zembu
