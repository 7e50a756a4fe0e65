/*
 * Holds the online parameters of the last successful reply and works out payment and offer flags
 * from them on each call, so every answer follows the latest reply. updateOnlineParams starts the
 * fetch; handleReply stores a successful object and posts the finished notification in either
 * case; the readers then consult onlineParams.
 */
#include "Utils/RKEnv.h"

#include "Utils/JsonResponse.h"
#include "Utils/Log.h"
#include "Utils/NetworkManager.h"
#include "Utils/RKUserDefaults.h"
#include "platform/foundation/NSNotificationCenter.h"

#include <algorithm>

namespace zembu {

std::shared_ptr<RKEnv> RKEnv::sharedInstance() {
    // Made once, on the first call; owning it through a shared_ptr is what lets updateOnlineParams
    // call shared_from_this.
    static const std::shared_ptr<RKEnv> instance = std::make_shared<RKEnv>();
    return instance;
}

void RKEnv::updateOnlineParams() {
    // The pending request keeps this holder alive until its reply.
    NetworkManager::sharedInstance().getOnlineParams(
        [self = shared_from_this()](JsonResponse response) { self->handleReply(response); });
}

void RKEnv::handleReply(const JsonResponse& response) {
    log.debug(response.description());
    // A failed reply leaves the earlier parameters in place.
    if (auto* success = response.success())
        onlineParams = success->json;
    NSNotificationCenter::defaultCenter().post(kOnlineConfigDidFinishedNotification);
}

std::optional<std::string> RKEnv::string(const std::string& key) const {
    if (!onlineParams)
        return std::nullopt;
    return (*onlineParams)[key].string();
}

bool RKEnv::status() const {
    return onlineParams && (*onlineParams)["status"].intValue() == 1;
}

std::vector<PaymentType> RKEnv::payments() const {
    if (!onlineParams)
        return {PaymentType::Apple};
    auto names = (*onlineParams)["payments"].array();
    if (!names)
        return {PaymentType::Apple};
    std::vector<PaymentType> types;
    // A single element that is not a text discards the whole list, while an empty array gives an
    // empty list, not [Apple]. For example ["bmob", "xyz"] gives [Bmob, Apple].
    for (const auto& name : *names) {
        auto text = name.string();
        if (!text)
            return {PaymentType::Apple};
        types.push_back(paymentTypeWithName(*text));
    }
    return types;
}

bool RKEnv::lists(PaymentType type) const {
    auto types = paymentTypes();
    return std::find(types.begin(), types.end(), type) != types.end();
}

bool RKEnv::supportsApplePay() const {
    return lists(PaymentType::Apple);
}

bool RKEnv::supportsOtherPay() const {
    return lists(PaymentType::Bmob) || lists(PaymentType::IPaynow) || lists(PaymentType::Alipay);
}

bool RKEnv::showsRateForFree() const {
    if (RKUserDefaults::rated())
        return false;
    return status();
}

PaymentType RKEnv::activePaymentType() const {
    // The fixed order settles which one wins: ["ipaynow", "alipay"] gives Alipay.
    for (auto preferred : {PaymentType::Bmob, PaymentType::Alipay, PaymentType::IPaynow})
        if (lists(preferred))
            return preferred;
    return PaymentType::Alipay;
}

bool RKEnv::showBmob() const {
    return onlineParams && (*onlineParams)["show_bmob"].boolValue();
}

} // namespace zembu
