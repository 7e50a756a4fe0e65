#pragma once

#include "Utils/PaymentType.h"
#include "platform/json/JsonValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zembu {

struct JsonResponse;

// Posted on the default centre, with no object, after every online-parameters reply, success or
// failure. The analytics client posts under the same name.
inline constexpr char kOnlineConfigDidFinishedNotification[] = "OnlineConfigDidFinishedNotification";

// The holder of the online parameters and of the flags worked out from them on every call.
// Main thread only.
class RKEnv : public std::enable_shared_from_this<RKEnv> {
public:
    static std::shared_ptr<RKEnv> sharedInstance();

    // The whole object of the last successful reply; absent until one arrives. Kept in memory only.
    std::optional<JsonValue> onlineParams;

    // Starts one fetch; the reply replaces `onlineParams` on success, and the notification is
    // posted after any reply.
    void updateOnlineParams();

    std::optional<JsonValue> params() const { return onlineParams; }
    // Absent without a reply, without the key, or for a value that is not a text.
    std::optional<std::string> string(const std::string& key) const;

    bool status() const; // "status" reads as the integer 1
    // The "payments" names as channels; [Apple] without a reply or for anything but an array of
    // texts.
    std::vector<PaymentType> payments() const;
    std::vector<PaymentType> paymentTypes() const { return payments(); }
    bool supportsApplePay() const;
    bool supportsOtherPay() const;
    // The free rate offer: never once the app is rated, else `status`.
    bool showsRateForFree() const;
    // The channel when the user has not chosen Apple: Bmob, else Alipay, else IPaynow by presence
    // in `payments`; Alipay when none of them is listed.
    PaymentType activePaymentType() const;
    bool showBmob() const; // "show_bmob" reads as true

private:
    void handleReply(const JsonResponse& response);
    bool lists(PaymentType type) const;
};

} // namespace zembu
