#include "tools/server/PaymentNotification.h"

#include "platform/crypto/Digest.h"
#include "tools/server/FormBody.h"
#include "tools/server/IpaynowSigner.h"
#include "tools/server/ShallowJson.h"

#include <map>
#include <openssl/crypto.h>

namespace zembu {

namespace {

using Refusal = PaymentNotification::Refusal;

constexpr int BadRequest = 400;
constexpr int Unauthorized = 401;
constexpr const char* IpaynowPaid = "A001";

// In constant time, so that a forger learns nothing from how long the answer takes.
bool sameSignature(const std::string& expected, std::string_view given) {
    return expected.size() == given.size() && CRYPTO_memcmp(expected.data(), given.data(), given.size()) == 0;
}

std::string ipaynowSignedText(const std::map<std::string, std::string>& fields) {
    std::string text;
    for (const auto& [name, value] : fields) { // a map is sorted by name, byte by byte
        if (name == "signature" || name == "signType")
            continue;
        text += (text.empty() ? "" : "&") + name + "=" + value;
    }
    return text;
}

PaymentNotification::Checked orderOf(const nlohmann::json& fields, const std::string& fieldsName,
                                     const std::string& orderNumber) {
    if (!fields.is_object())
        return Refusal{BadRequest, fieldsName + " must be a JSON object"};
    auto record = OrderRecord::fromPaymentFields(fields, orderNumber);
    if (auto* rejection = std::get_if<OrderRecord::Rejection>(&record))
        return Refusal{BadRequest, fieldsName + ": " + rejection->reason};
    return std::get<OrderRecord>(record);
}

} // namespace

PaymentNotification::Checked PaymentNotification::fromIpaynow(std::string_view formBody,
                                                              const std::string& appId,
                                                              const std::string& signSecret) {
    auto fields = FormBody::fields(formBody);
    if (!fields)
        return Refusal{BadRequest, "the body is not a well-formed form"};
    auto field = [&](const char* name) {
        auto found = fields->find(name);
        return found == fields->end() ? std::string() : found->second;
    };
    if (!fields->contains("signature"))
        return Refusal{Unauthorized, "the notification is not signed"};
    if (!sameSignature(IpaynowSigner::signature(ipaynowSignedText(*fields), signSecret), field("signature")))
        return Refusal{Unauthorized, "the signature does not match"};
    if (field("appId") != appId)
        return Refusal{BadRequest, "appId is not this merchant's"};
    if (field("transStatus") != IpaynowPaid)
        return Refusal{BadRequest, "transStatus is not A001 (paid)"};
    std::string orderNumber = field("mhtOrderNo");
    if (orderNumber.empty())
        return Refusal{BadRequest, "mhtOrderNo is missing"};
    auto reserved = ShallowJson::parse(field("mhtReserved"));
    if (auto* refusal = std::get_if<ShallowJson::Refusal>(&reserved))
        return Refusal{BadRequest, "mhtReserved is " + refusal->reason};
    return orderOf(std::get<nlohmann::json>(reserved), "mhtReserved", orderNumber);
}

PaymentNotification::Checked PaymentNotification::fromBeeCloud(std::string_view body,
                                                               std::string_view signature,
                                                               const std::string& appId,
                                                               const std::string& masterSecret) {
    if (signature.empty())
        return Refusal{Unauthorized, "the webhook is not signed"};
    if (!sameSignature(Digest::hmacSha256Hex(masterSecret, body), signature))
        return Refusal{Unauthorized, "the signature does not match"};
    auto parsed = ShallowJson::parse(body);
    if (auto* refusal = std::get_if<ShallowJson::Refusal>(&parsed))
        return Refusal{BadRequest, "the body is " + refusal->reason};
    const auto& document = std::get<nlohmann::json>(parsed);
    if (!document.is_object())
        return Refusal{BadRequest, "the body is not a JSON object"};
    auto member = [&](const char* name) {
        return document.contains(name) ? document[name] : nlohmann::json();
    };
    if (member("app_id") != appId)
        return Refusal{BadRequest, "app_id is not this app's"};
    if (member("trade_success") != true)
        return Refusal{BadRequest, "trade_success is not true (paid)"};
    auto billNumber = member("bill_no");
    if (!billNumber.is_string() || billNumber.get<std::string>().empty())
        return Refusal{BadRequest, "bill_no must be a text that is not empty"};
    return orderOf(member("optional"), "optional", billNumber.get<std::string>());
}

} // namespace zembu
