/*
 * Plays the payment services against a local app server, building paid-order notifications,
 * signing them and posting them to its purchase callbacks. The static builders make the fields,
 * and ipaynowSignedText and signedIpaynowForm turn them into an MD5-signed form body for
 * postIpaynow. beeCloudWebhook and beeCloudSignature make a JSON body and its HMAC-SHA256
 * signature for postBeeCloud. The secrets and app IDs come from the development settings, read
 * once and reused.
 */
#include "PaymentServiceClient.h"

#include "platform/foundation/NSURL.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace zembu::testing {

namespace {

// Two lowercase hex digits per byte, high nibble first; for example, the byte 0xa5 gives "a5".
std::string hexOf(const unsigned char* bytes, unsigned int length) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int index = 0; index < length; ++index) {
        hex += Digits[bytes[index] >> 4];
        hex += Digits[bytes[index] & 0x0f];
    }
    return hex;
}

std::string setting(const char* name) {
    // Loaded on the first call and kept for the rest of the process; every later call reads the
    // same copy.
    static const auto settings = ServerProcess::developmentSettings();
    return settings[name].get<std::string>();
}

} // namespace

std::string md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // An MD5 digest is 16 bytes, so the result is 32 hex characters.
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    return hexOf(digest, length);
}

std::string hmacSha256Hex(const std::string& key, const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The HMAC-SHA256 of bytes under key, 32 bytes long, so 64 hex characters.
    HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(bytes.data()),
         bytes.size(), digest, &length);
    return hexOf(digest, length);
}

// Connects to the server on loopback at its port; the 10-second read timeout keeps a hung callback
// from stalling a test indefinitely.
PaymentServiceClient::PaymentServiceClient(const ServerProcess& server) : m_http("127.0.0.1", server.port()) {
    m_http.set_read_timeout(std::chrono::seconds(10));
}

nlohmann::json PaymentServiceClient::orderFields(const std::string& deviceId, const std::string& account) {
    return {{"account", account}, {"card_type", 100}, {"product_id", "1000zan"},
            {"balance", 6},       {"count", 1000},    {"device_id", deviceId}};
}

PaymentServiceClient::Fields PaymentServiceClient::ipaynowNotification(const std::string& orderNumber,
                                                                       const nlohmann::json& orderFields) {
    // The customer's account is taken from the order fields, and the whole order is carried as
    // JSON text in mhtReserved.
    return {{"appId", setting("IpaynowAppID")},
            {"consumerId", orderFields.value("account", "")},
            {"consumerName", "QQ账号"},
            {"mhtOrderNo", orderNumber},
            {"mhtOrderName", "名片赞"},
            {"mhtOrderAmt", "600"},
            {"notifyUrl", "http://127.0.0.1/api/v1/purchase/ipaynow_callback"},
            {"mhtReserved", orderFields.dump()},
            {"transStatus", "A001"},
            {"nowPayOrderNo", "NP" + orderNumber}};
}

std::string PaymentServiceClient::ipaynowSignedText(const Fields& fields) {
    std::string text;
    for (const auto& [name, value] : fields)
        text += (text.empty() ? "" : "&") + name + "=" + value;
    return text;
}

std::string PaymentServiceClient::signedIpaynowForm(Fields fields, const std::string& secret) {
    // The text is taken before signType and signature are added, so neither is covered by the
    // signature.
    auto signedText = ipaynowSignedText(fields);
    fields["signType"] = "MD5";
    // An empty secret means the development IpaynowSignSecret, which is why tests pass a secret
    // only to sign with some other one.
    fields["signature"] = md5Hex(signedText + "&" + (secret.empty() ? setting("IpaynowSignSecret") : secret));
    std::string form;
    for (const auto& [name, value] : fields)
        form += (form.empty() ? "" : "&") + name + "=" + NSURL::percentEscape(value);
    return form;
}

httplib::Result PaymentServiceClient::postIpaynow(const std::string& formBody) {
    return m_http.Post("/api/v1/purchase/ipaynow_callback", formBody, "application/x-www-form-urlencoded");
}

nlohmann::json PaymentServiceClient::beeCloudWebhook(const std::string& billNumber,
                                                     const nlohmann::json& orderFields) {
    return {{"app_id", setting("BeeCloudAppID")},
            {"bill_no", billNumber},
            {"total_fee", 600},
            {"channel", "ALI_APP"},
            {"trade_success", true},
            {"timestamp", 1452000000000},
            {"optional", orderFields}};
}

std::string PaymentServiceClient::beeCloudSignature(const std::string& body) {
    return hmacSha256Hex(setting("BeeCloudMasterSecret"), body);
}

httplib::Result PaymentServiceClient::postBeeCloud(const std::string& body, const std::string& signature) {
    httplib::Headers headers;
    // With an empty signature the header is left out, so the webhook arrives unsigned.
    if (!signature.empty())
        headers.emplace("X-Webhook-Signature", signature);
    return m_http.Post("/api/v1/purchase/beecloud_webhook", headers, body, "application/json");
}

} // namespace zembu::testing
