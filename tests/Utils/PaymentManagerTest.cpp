/*
 * Checks how PaymentManager::channelFor picks a channel: the Apple type always maps to Apple,
 * while the Alipay type follows the online "payments" list. Alipay is the result with no
 * parameters, an empty list or an Apple-only list; Ipaynow only when it is listed without alipay
 * or bmob; and Bmob whenever it is listed.
 */
#include "Utils/PaymentManager.h"
#include "Utils/RKEnv.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

TEST(PaymentManagerTest, ChannelFollowsTheUsersChoiceThenTheOnlinePayments) {
    struct Case {
        std::optional<nlohmann::json> payments; // absent: no online parameters yet
        PaymentType forAlipay;
    };
    const Case cases[] = {
        {std::nullopt, PaymentType::Alipay},
        {nlohmann::json::array(), PaymentType::Alipay},
        {nlohmann::json{"apple"}, PaymentType::Alipay},
        {nlohmann::json{"alipay"}, PaymentType::Alipay},
        {nlohmann::json{"ipaynow"}, PaymentType::IPaynow},
        {nlohmann::json{"ipaynow", "alipay"}, PaymentType::Alipay},
        {nlohmann::json{"alipay", "bmob"}, PaymentType::Bmob},
        {nlohmann::json{"bmob", "ipaynow", "apple"}, PaymentType::Bmob},
    };
    for (const auto& [payments, forAlipay] : cases) {
        SCOPED_TRACE(payments ? payments->dump() : "no online parameters");
        auto& params = RKEnv::sharedInstance()->onlineParams;
        // RKEnv is shared across the process, so the parameters are reset before each case and
        // again after the loop.
        params.reset();
        if (payments)
            params = JsonValue(nlohmann::json{{"payments", *payments}});
        EXPECT_EQ(PaymentManager::channelFor(PurchaseType::Alipay), forAlipay);
        EXPECT_EQ(PaymentManager::channelFor(PurchaseType::Apple), PaymentType::Apple);
    }
    RKEnv::sharedInstance()->onlineParams.reset();
}

} // namespace
} // namespace zembu
