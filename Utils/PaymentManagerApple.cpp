// The Apple in-app purchase channel: a products request for the one product, a store payment
// for it that carries the account, and, for every purchased transaction, an order post to the
// app server; a transaction is finished only once the server has taken its order, so that a
// paid order that did not reach the server is posted again, on the next return to the
// foreground or at the next launch (the store delivers it again). Every post of a transaction
// sends the record of its first post (StoreOrderRecords); one the server refuses for good is set
// aside (RefusedOrders) and finished, so that it is not posted for ever.

#include "Utils/Log.h"
#include "Utils/NetworkManager.h"
#include "Utils/PaymentManager.h"
#include "Utils/RKUserDefaults.h"
#include "Utils/RefusedOrders.h"
#include "Utils/StoreOrderRecords.h"
#include "platform/clients/progressoverlay/ProgressOverlay.h"
#include "platform/storekit/SKPaymentQueue.h"
#include "platform/storekit/SKProductsRequest.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIViewController.h"

#include <cstdio>

namespace zembu {

namespace {

constexpr double RefusalOverlaySeconds = 1.5;
constexpr double LoadingOverlaySeconds = 2.0;

void showOverlay(const std::shared_ptr<UIViewController>& presenting, ProgressOverlayMode mode,
                 const std::string& text, double seconds) {
    if (!presenting) {
        log.warning("no view controller to show \"" + text + "\" on");
        return;
    }
    auto overlay = ProgressOverlay::showOn(presenting->view(), ProgressOverlayAnimation::Fade);
    overlay->setMode(mode);
    overlay->setLabelText(text);
    overlay->hide(ProgressOverlayAnimation::Fade, seconds);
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
        showOverlay(order.presentingViewController, ProgressOverlayMode::Text, "设备禁止应用内购买",
                    RefusalOverlaySeconds);
        return;
    }
    auto request = SKProductsRequest::create({std::string(rawValue(order.productId))});
    m_accountsOfRequests[request] = order.account;
    request->setDelegate(self());
    request->start();
    showOverlay(order.presentingViewController, ProgressOverlayMode::Indeterminate, "正在加载商品信息",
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

void PaymentManager::postPurchasesNotTaken() {
    for (const auto& transaction : SKPaymentQueue::defaultQueue()->transactions())
        if (transaction->transactionState() == SKPaymentTransactionState::Purchased)
            postPurchase(transaction);
}

void PaymentManager::postPurchase(const std::shared_ptr<SKPaymentTransaction>& transaction) {
    auto transactionIdentifier = transaction->transactionIdentifier().value_or("");
    if (m_purchasesPosting.contains(transactionIdentifier))
        return;
    const auto& productIdentifier = transaction->payment()->productIdentifier;
    log.debug(productIdentifier + ": " + std::to_string(characterCount(productIdentifier)));
    log.debug("购买成功, 向服务器发起校验");
    auto record = StoreOrderRecords::recordOf(transactionIdentifier);
    if (!record)
        record = firstRecordOf(*transaction, transactionIdentifier);
    if (!record)
        return;
    m_purchasesPosting.insert(transactionIdentifier);
    std::weak_ptr<PaymentManager> weakSelf = self();
    NetworkManager::sharedInstance().postOrder(
        OrderRoute::Cards, *record,
        [weakSelf, transaction, transactionIdentifier,
         record = *record](NetworkManager::Acknowledgement acknowledgement, long statusCode) {
            // A coordinator replaced by that of another data directory hears nothing more.
            if (auto self = weakSelf.lock())
                self->heardOfPurchase(transaction, transactionIdentifier, record, acknowledgement,
                                      statusCode);
        });
}

std::optional<nlohmann::json> PaymentManager::firstRecordOf(const SKPaymentTransaction& transaction,
                                                            const std::string& transactionIdentifier) {
    const auto& productIdentifier = transaction.payment()->productIdentifier;
    auto product = cardProductIdWithRawValue(productIdentifier);
    if (!product) {
        log.error("transaction " + transactionIdentifier + " names the unknown product \"" +
                  productIdentifier + "\"; left unfinished");
        return std::nullopt;
    }
    // The account the user paid for; a transaction from before accounts travelled with the
    // payment falls back on the saved one.
    auto account = transaction.payment()->applicationUsername;
    if (!account)
        account = RKUserDefaults::qqAccount();
    if (!account) {
        log.error("transaction " + transactionIdentifier +
                  " carries no account and none is saved; left unfinished");
        return std::nullopt;
    }
    auto record = NetworkManager::orderRecord(cardType(*product), *account, price(*product), count(*product),
                                              transactionIdentifier);
    // Not posted before it is kept: a record built again later could differ (another device id).
    // The transaction itself waits unfinished, and is tried again.
    if (!StoreOrderRecords::keep(transactionIdentifier, record)) {
        log.error("transaction " + transactionIdentifier +
                  " is not posted until its order record can be kept");
        return std::nullopt;
    }
    return record;
}

void PaymentManager::heardOfPurchase(const std::shared_ptr<SKPaymentTransaction>& transaction,
                                     const std::string& transactionIdentifier, const nlohmann::json& record,
                                     NetworkManager::Acknowledgement acknowledgement, long statusCode) {
    m_purchasesPosting.erase(transactionIdentifier);
    bool done = acknowledgement == NetworkManager::Acknowledgement::Taken ||
                (acknowledgement == NetworkManager::Acknowledgement::RefusedForGood &&
                 RefusedOrders::setAside(OrderRoute::Cards, record, statusCode));
    // Unfinished, it is posted again on the next return to the foreground or at the next launch.
    if (!done)
        return;
    SKPaymentQueue::defaultQueue()->finishTransaction(transaction);
    StoreOrderRecords::forget(transactionIdentifier);
}

} // namespace zembu
