// The Apple in-app purchase channel: a products request for the one product, a store payment
// for it that carries the account, and, for every purchased transaction, an order post to the
// app server; a transaction is finished only once the server has taken its order, so that a
// paid order that did not reach the server is delivered (and posted) again in a later launch.

#include "Utils/Log.h"
#include "Utils/NetworkManager.h"
#include "Utils/PaymentManager.h"
#include "Utils/RKUserDefaults.h"
#include "platform/clients/hud/ProgressHUD.h"
#include "platform/storekit/SKPaymentQueue.h"
#include "platform/storekit/SKProductsRequest.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIViewController.h"

#include <cstdio>

namespace zembu {

namespace {

constexpr double RefusalOverlaySeconds = 1.5;
constexpr double LoadingOverlaySeconds = 2.0;

void showOverlay(const std::shared_ptr<UIViewController>& presenting, ProgressHUDMode mode,
                 const std::string& text, double seconds) {
    if (!presenting) {
        log.warning("no view controller to show \"" + text + "\" on");
        return;
    }
    auto hud = ProgressHUD::showHUDAddedTo(presenting->view(), ProgressHUDAnimation::Fade);
    hud->setMode(mode);
    hud->setLabelText(text);
    hud->hide(ProgressHUDAnimation::Fade, seconds);
}

std::string decimal(double price) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", price);
    return text;
}

std::size_t characterCount(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char byte : text)
        count += (byte & 0xC0) != 0x80;
    return count;
}

} // namespace

void PaymentManager::startApple(const PaymentOrder& order) {
    if (!SKPaymentQueue::canMakePayments()) {
        showOverlay(order.presentingViewController, ProgressHUDMode::Text, "设备禁止应用内购买",
                    RefusalOverlaySeconds);
        return;
    }
    auto request = SKProductsRequest::create({std::string(rawValue(order.productId))});
    m_accountsOfRequests[request] = order.account;
    request->setDelegate(self());
    request->start();
    showOverlay(order.presentingViewController, ProgressHUDMode::Indeterminate, "正在加载商品信息",
                LoadingOverlaySeconds);
}

void PaymentManager::productsRequest_didReceiveResponse(SKProductsRequest& request,
                                                        const std::shared_ptr<SKProductsResponse>& response) {
    auto account = m_accountsOfRequests.extract(request.weak_from_this());
    if (response->products.empty()) {
        UIAlertView::create("错误", "获取商品失败, 请联系我们", {}, "好的")->show();
        return;
    }
    const auto& product = *response->products.front();
    log.debug("标题: " + product.localizedTitle + " 描述信息: " + product.description() +
              " 价格: " + decimal(product.price));
    auto payment = SKPayment::paymentWithProduct(product);
    if (account)
        payment->applicationUsername = account.mapped();
    SKPaymentQueue::defaultQueue()->addPayment(payment);
}

void PaymentManager::paymentQueue_updatedTransactions(
    SKPaymentQueue&, const std::vector<std::shared_ptr<SKPaymentTransaction>>& transactions) {
    for (const auto& transaction : transactions) {
        if (transaction->transactionState() == SKPaymentTransactionState::Purchased)
            postPurchase(transaction);
    }
}

void PaymentManager::postPurchase(const std::shared_ptr<SKPaymentTransaction>& transaction) {
    const auto& productIdentifier = transaction->payment()->productIdentifier;
    auto transactionIdentifier = transaction->transactionIdentifier().value_or("");
    log.debug(productIdentifier + ": " + std::to_string(characterCount(productIdentifier)));
    log.debug("购买成功, 向服务器发起校验");

    auto product = cardProductIdWithRawValue(productIdentifier);
    if (!product) {
        log.error("transaction " + transactionIdentifier + " names the unknown product \"" +
                  productIdentifier + "\"; left unfinished");
        return;
    }
    // The account the user paid for; a transaction from before accounts travelled with the
    // payment falls back on the saved one.
    auto account = transaction->payment()->applicationUsername;
    if (!account)
        account = RKUserDefaults::qqAccount();
    if (!account) {
        log.error("transaction " + transactionIdentifier +
                  " carries no account and none is saved; left unfinished");
        return;
    }
    NetworkManager::sharedInstance().postCard(
        cardType(*product), *account, price(*product), count(*product), transactionIdentifier,
        [transaction](NetworkManager::Acknowledgement acknowledgement) {
            // Unfinished, the store delivers it again at the next launch.
            if (acknowledgement == NetworkManager::Acknowledgement::Taken)
                SKPaymentQueue::defaultQueue()->finishTransaction(transaction);
        });
}

} // namespace zembu
