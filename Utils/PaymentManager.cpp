/*
 * Makes the payment coordinator, builds each payment's order, hands it to the chosen channel's
 * start, and shows the alerts the channels share. sharedManager keeps one coordinator per data
 * directory generation and registers it with the store queue and the BeeCloud client. pay fills a
 * PaymentOrder with the account, product, presenting controller, order number and fields, then
 * dispatches on channelFor.
 */
#include "Utils/PaymentManager.h"

#include "Utils/DeviceManager.h"
#include "Utils/Log.h"
#include "Utils/PaymentTexts.h"
#include "Utils/RKEnv.h"
#include "Utils/Random.h"
#include "platform/clients/beecloud/BeeCloud.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/foundation/RunLoop.h"
#include "platform/storekit/SKPaymentQueue.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

namespace zembu {

namespace {

// Texts of the alert that refuseUnkeptOrder shows.
constexpr const char* NotKeptTitle = "错误";
constexpr const char* NotKeptMessage = "订单无法保存, 请稍后再试";
constexpr const char* NotKeptButton = "好的";

} // namespace

std::shared_ptr<PaymentManager> PaymentManager::sharedManager() {
    static std::shared_ptr<PaymentManager> manager;
    static std::uint64_t managerGeneration = 0;
    // A call after the data directory's generation has changed builds a fresh coordinator, and the
    // registrations below then point the store queue and BeeCloud at it.
    if (!manager || managerGeneration != DataDirectory::generation()) {
        // Plain new rather than make_shared, because the constructor is private.
        manager.reset(new PaymentManager);
        managerGeneration = DataDirectory::generation();
        SKPaymentQueue::defaultQueue()->addTransactionObserver(manager);
        BeeCloud::setBeeCloudDelegate(manager);
    }
    return manager;
}

std::shared_ptr<PaymentManager> PaymentManager::self() {
    // Downcast of a base's shared_from_this; it needs the coordinator to be owned by a shared_ptr
    // already, as sharedManager ensures.
    return std::static_pointer_cast<PaymentManager>(shared_from_this());
}

PaymentType PaymentManager::channelFor(PurchaseType type) {
    if (type == PurchaseType::Apple)
        return PaymentType::Apple;
    return RKEnv::sharedInstance()->activePaymentType();
}

void PaymentManager::pay(const std::string& account, CardProductId productId, PurchaseType type,
                         CompleteHandler completeHandler) {
    // Replaces the handler of any earlier pay.
    this->completeHandler = std::move(completeHandler);

    PaymentOrder order;
    order.account = account;
    order.productId = productId;
    // Without a key window the controller stays null, and the Apple channel's overlays then only
    // log a warning.
    if (auto window = UIWindow::keyWindow())
        order.presentingViewController = window->rootViewController();
    auto channel = channelFor(type);
    order.dateFormatter = std::make_shared<LocalTimeFormatter>(PaymentOrder::OrderNumberDatePattern);
    // The suffix is appended unpadded after the 14-digit local time, so a three-digit value such
    // as 537 gives a 17-character order number.
    auto suffix = Random::randomInt(100, 1000);
    order.orderNo = PaymentOrder::orderNumber(*order.dateFormatter, RunLoop::main().now(), suffix);
    order.orderFields = PaymentOrder::fields(account, productId, DeviceManager::sharedManager().deviceId());

    switch (channel) {
    case PaymentType::IPaynow:
        return startIpaynow(order);
    case PaymentType::Bmob:
        return startBmob(order);
    case PaymentType::Alipay:
        return startBeeCloud(order);
    case PaymentType::Apple:
        return startApple(order);
    }
}

void PaymentManager::showPaymentResult(const std::string& message) {
    UIAlertView::create(PaymentTexts::PaymentResultTitle, message, {}, PaymentTexts::PaymentResultButton)
        ->show();
}

void PaymentManager::refuseUnkeptOrder(const std::string& channel) {
    // The channel name goes into the log line, as in "no Bmob payment: its order could not be kept
    // on the device".
    log.error("no " + channel + " payment: its order could not be kept on the device");
    UIAlertView::create(NotKeptTitle, NotKeptMessage, {}, NotKeptButton)->show();
}

} // namespace zembu
