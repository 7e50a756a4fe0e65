#pragma once

#include "Utils/CardProductId.h"
#include "Utils/JsonResponse.h"
#include "Utils/NetworkManager.h"
#include "Utils/PaymentOrder.h"
#include "Utils/PaymentType.h"
#include "platform/clients/beecloud/BeeCloudDelegate.h"
#include "platform/clients/bmob/BmobPay.h"
#include "platform/clients/ipaynow/IpaynowPluginDelegate.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"
#include "platform/storekit/SKPaymentTransactionObserver.h"
#include "platform/storekit/SKProductsRequestDelegate.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zembu {

class BeeCloudPaymentResponse;
class SKPaymentTransaction;
class SKProductsRequest;

// The one object through which the app takes payment: it picks the channel, forms the order
// number and fields, and starts Apple in-app purchase, Alipay through BeeCloud, Bmob or Ipaynow.
// It is also the store's transaction observer and the delegate of the payment clients. Each
// channel reports its orders itself: Apple posts them to the app server and finishes a store
// transaction once its order is taken (or set aside, refused for good), Bmob hands them to the
// order outbox, BeeCloud and Ipaynow leave that to their payment service. Main thread only.
class PaymentManager : public NSObject,
                       public SKProductsRequestDelegate,
                       public SKPaymentTransactionObserver,
                       public BeeCloudDelegate,
                       public BmobPayDelegate,
                       public IpaynowPluginDelegate {
public:
    using CompleteHandler =
        std::function<void(const std::optional<std::string>& response, const std::optional<NSError>& error)>;

    // The coordinator of this process, made at the first call (the launch makes it), which
    // registers it as the store's transaction observer and as the BeeCloud client's delegate, so
    // that store transactions left over from an earlier launch arrive at once. A new data
    // directory is a new process to the platform, and gets a coordinator of its own.
    static std::shared_ptr<PaymentManager> sharedManager();

    std::string className() const override { return "PaymentManager"; }

    // Pays for `productId` on behalf of `account` through `channelFor(type)`, presenting from the
    // key window's root view controller. Returns once the channel has started; refusals and
    // outcomes are shown or logged by the channel. `completeHandler` is kept but never called.
    void pay(const std::string& account, CardProductId productId, PurchaseType type,
             CompleteHandler completeHandler);

    // Apple when the user chose Apple; otherwise the online parameters' active channel (never Apple).
    static PaymentType channelFor(PurchaseType type);

    // Posts again each purchased store transaction whose order the server has not taken yet,
    // leaving alone those whose post is under way. The store delivers them only at launch; the
    // app delegate calls this on every return to the foreground.
    void postPurchasesNotTaken();

    // The payment object of the latest Bmob payment.
    std::shared_ptr<BmobPay> bmobPay;
    // The completion given to the latest `pay`.
    CompleteHandler completeHandler;

    // The payment clients' callbacks.
    void handleBeeCloudResult(const std::shared_ptr<BeeCloudPaymentResponse>& response);
    // The outcome reaches the app server through the order's notify address; nothing to do here.
    void handleIpaynowResult(IpaynowPayResult, const std::optional<std::string>&,
                             const std::optional<std::string>&) {}
    void handleBmobSuccess();
    void handleBmobFailure(int code);

    // The store's callbacks.
    void productsRequest_didReceiveResponse(SKProductsRequest& request,
                                            const std::shared_ptr<SKProductsResponse>& response) override;
    void paymentQueue_updatedTransactions(
        SKPaymentQueue& queue,
        const std::vector<std::shared_ptr<SKPaymentTransaction>>& transactions) override;

private:
    PaymentManager() = default;
    std::shared_ptr<PaymentManager> self();

    void startApple(const PaymentOrder& order);
    void startBeeCloud(const PaymentOrder& order);
    void startBmob(const PaymentOrder& order);
    void startIpaynow(const PaymentOrder& order);

    // Posts a purchased store transaction, unless a post of it is under way, with the order record
    // of its first post; finishes it once the app server has taken it or refused it for good.
    void postPurchase(const std::shared_ptr<SKPaymentTransaction>& transaction);
    // The record of a first post, kept with the transaction before it goes; absent (logged) when
    // it cannot be built or kept.
    static std::optional<nlohmann::json> firstRecordOf(const SKPaymentTransaction& transaction,
                                                       const std::string& transactionIdentifier);
    void heardOfPurchase(const std::shared_ptr<SKPaymentTransaction>& transaction,
                         const std::string& transactionIdentifier, const nlohmann::json& record,
                         NetworkManager::Acknowledgement acknowledgement, long statusCode);
    void handleIpaynowSign(const JsonResponse& response, const std::string& preSignText,
                           const std::shared_ptr<UIViewController>& presentingViewController);
    static void showPaymentResult(const std::string& message);
    // A payment of `channel` does not start: the queue that must hold its order cannot be written.
    // Logs it and tells the user to try later.
    static void refuseUnkeptOrder(const std::string& channel);

    // The clients' protocols, under their own names.
    void onBeeCloudResp(const std::shared_ptr<BeeCloudPaymentResponse>& response) override {
        handleBeeCloudResult(response);
    }
    void paySuccess() override { handleBmobSuccess(); }
    void payFailWithErrorCode(int errorCode) override { handleBmobFailure(errorCode); }
    void ipaynowPluginResult_errorCode_errorInfo(IpaynowPayResult result,
                                                 const std::optional<std::string>& errorCode,
                                                 const std::optional<std::string>& errorInfo) override {
        handleIpaynowResult(result, errorCode, errorInfo);
    }

    // The account each products request under way pays for: it travels on the store payment, so
    // that the order goes to the account the user paid for.
    std::map<std::weak_ptr<NSObject>, std::string, std::owner_less<>> m_accountsOfRequests;
    // The store transactions whose post is under way, by identifier.
    std::set<std::string> m_purchasesPosting;
};

} // namespace zembu
