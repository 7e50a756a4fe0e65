/*
 * Builds the signed POST that tells the merchant's webhook of a paid bill. The JSON body is made
 * from the bill and app id, turned into text, and the signature is taken over those exact bytes.
 */
#include "platform/clients/beecloud/BeeCloudWebhook.h"

#include "platform/clients/beecloud/BeeCloudPaymentRequest.h"
#include "platform/crypto/Digest.h"
#include "platform/json/JsonText.h"

#include <cmath>
#include <utility>

namespace zembu {

std::optional<HttpRequest> BeeCloudWebhook::request(const std::string& webhookURL, const std::string& appId,
                                                    const std::string& masterSecret,
                                                    const BeeCloudPaymentRequest& paidBill,
                                                    double paidAtSeconds) {
    // stoll needs totalFee to hold digits already, as parameterProblem checks before sending. The
    // timestamp rounds seconds to milliseconds, so 12.3456 becomes 12346.
    nlohmann::json body = {
        {"app_id", appId},
        {"bill_no", paidBill.billNo},
        {"total_fee", std::stoll(paidBill.totalFee)},
        {"channel", "ALI_APP"}, // the one channel a request is sent on
        {"trade_success", true},
        {"timestamp", std::llround(paidAtSeconds * 1000)},
        {"optional", paidBill.optional.is_object() ? paidBill.optional : nlohmann::json::object()},
    };
    auto text = JsonText::of(body);
    if (!text)
        return std::nullopt;
    HttpRequest request;
    request.method = "POST";
    request.url = webhookURL;
    request.contentType = "application/json";
    request.body = std::move(*text);
    // The signature is taken once the body is final; changing the body afterwards would make the
    // two disagree.
    request.headers = {{"X-Webhook-Signature", Digest::hmacSha256Hex(masterSecret, request.body)}};
    return request;
}

} // namespace zembu
