/*
 * Turns a payment service's callback into an order or a refusal. Each entry point first checks the
 * signature over what was received and answers 401 when it is missing or wrong. It then checks the
 * service's own fields and answers 400 on any failure. Only after that does it pass the
 * order-fields object, the order number and an amount test to paidOrderOf, which builds the record
 * and keeps it only when a catalogue product matches its card type, count and balance and the
 * service's amount equals that product's price.
 */
#include "tools/server/PaymentNotification.h"

#include "Utils/CardProductId.h"
#include "Utils/PaymentTexts.h"
#include "platform/crypto/Digest.h"
#include "platform/json/ShallowJson.h"
#include "tools/server/FormBody.h"
#include "tools/server/IpaynowSigner.h"

#include <functional>
#include <map>
#include <openssl/crypto.h>
#include <optional>

namespace zembu {

namespace {

using Refusal = PaymentNotification::Refusal;

constexpr int BadRequest = 400;
constexpr int Unauthorized = 401;
constexpr const char* IpaynowPaid = "A001";

// In constant time, so that a forger learns nothing from how long the answer takes.
bool sameSignature(const std::string& expected, std::string_view given) {
    // CRYPTO_memcmp compares a given number of bytes, so the lengths are matched first. For texts
    // of equal length, the time taken does not depend on where they differ.
    return expected.size() == given.size() && CRYPTO_memcmp(expected.data(), given.data(), given.size()) == 0;
}

std::string ipaynowSignedText(const std::map<std::string, std::string>& fields) {
    std::string text;
    // Example: the fields a=1, signType=T, b=x&y and signature=s give "a=1&b=x&y". Values go in
    // decoded, so an & inside a value is not escaped.
    for (const auto& [name, value] : fields) { // a map is sorted by name, byte by byte
        if (name == "signature" || name == "signType")
            continue;
        text += (text.empty() ? "" : "&") + name + "=" + value;
    }
    return text;
}

// The price in yuan of the catalogue's product that offers the order's card type and count at the
// order's balance; none when no product does.
std::optional<std::int64_t> priceOfProductOffering(const OrderRecord& order) {
    // A price is returned only when some product's price equals the order's balance, so the
    // catalogue, not the app, vouches for it.
    for (auto product : AllCardProductIds)
        if (rawValue(cardType(product)) == order.cardType && count(product) == order.nCount &&
            price(product) == order.nBalance)
            return price(product);
    return std::nullopt;
}

// The order fields are the app's, which anyone can write; the amount is the service's word of what
// was paid. So an order is taken only as a product of the catalogue, paid in full.
PaymentNotification::Checked paidOrderOf(const nlohmann::json& fields, const std::string& fieldsName,
                                         const std::string& orderNumber, const std::string& amountName,
                                         const std::function<bool(std::int64_t priceInYuan)>& isPaid) {
    if (!fields.is_object())
        return Refusal{BadRequest, fieldsName + " must be a JSON object"};
    auto record = OrderRecord::fromPaymentFields(fields, orderNumber);
    if (auto* rejection = std::get_if<OrderRecord::Rejection>(&record))
        return Refusal{BadRequest, fieldsName + ": " + rejection->reason};
    const auto& order = std::get<OrderRecord>(record);
    auto price = priceOfProductOffering(order);
    if (!price)
        return Refusal{BadRequest, fieldsName + ": no product of the catalogue offers " +
                                       std::to_string(order.nCount) + " of card type " +
                                       std::to_string(order.cardType) + " at " +
                                       std::to_string(order.nBalance) + " yuan"};
    // This runs only once a product is found, so each service's amount is checked against a
    // catalogue price.
    if (!isPaid(*price))
        return Refusal{BadRequest, amountName + " is not the product's price, " +
                                       PaymentTexts::beeCloudTotalFee(*price) + " fen"};
    return order;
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
    // The merchant, status and order fields are read only after the signature holds.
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
    // The amount is compared as text, so only the exact spelling that ipaynowOrderAmount gives
    // will pass: for a price of 30 that is "3000", and "3000.00" is refused.
    return paidOrderOf(
        std::get<nlohmann::json>(reserved), "mhtReserved", orderNumber, "mhtOrderAmt",
        [&](std::int64_t price) { return field("mhtOrderAmt") == PaymentTexts::ipaynowOrderAmount(price); });
}

PaymentNotification::Checked PaymentNotification::fromBeeCloud(std::string_view body,
                                                               std::string_view signature,
                                                               const std::string& appId,
                                                               const std::string& masterSecret) {
    if (signature.empty())
        return Refusal{Unauthorized, "the webhook is not signed"};
    // The HMAC is taken over the raw body before any parsing, so the object read below is exactly
    // what was signed.
    if (!sameSignature(Digest::hmacSha256Hex(masterSecret, body), signature))
        return Refusal{Unauthorized, "the signature does not match"};
    auto parsed = ShallowJson::parse(body);
    if (auto* refusal = std::get_if<ShallowJson::Refusal>(&parsed))
        return Refusal{BadRequest, "the body is " + refusal->reason};
    const auto& document = std::get<nlohmann::json>(parsed);
    if (!document.is_object())
        return Refusal{BadRequest, "the body is not a JSON object"};
    auto member = [&](const char* name) {
        // A missing member gives JSON null, which fails every check below.
        return document.contains(name) ? document[name] : nlohmann::json();
    };
    if (member("app_id") != appId)
        return Refusal{BadRequest, "app_id is not this app's"};
    // Only the JSON boolean true passes; the string "true" or the number 1 does not compare equal
    // to it.
    if (member("trade_success") != true)
        return Refusal{BadRequest, "trade_success is not true (paid)"};
    auto billNumber = member("bill_no");
    if (!billNumber.is_string() || billNumber.get<std::string>().empty())
        return Refusal{BadRequest, "bill_no must be a text that is not empty"};
    auto fee = member("total_fee");
    // total_fee must be a JSON integer equal to the price times 100: for a price of 30 only 3000
    // passes, not 3000.0 or "3000".
    return paidOrderOf(member("optional"), "optional", billNumber.get<std::string>(), "total_fee",
                       [&](std::int64_t price) { return fee.is_number_integer() && fee == price * 100; });
}

} // namespace zembu
