/*
 * Turns a paid order's pay fields into the form POST sent to its notifyUrl. The remaining fields
 * are signed before the new sign fields are added.
 */
#include "platform/clients/ipaynow/IpaynowNotification.h"

#include "platform/crypto/Digest.h"
#include "platform/foundation/NSURL.h"

namespace zembu {

namespace {

std::string signatureOf(const IpaynowNotification::Fields& fields, std::string_view signSecret) {
    std::string text;
    // Map order gives the sorted order, and every pair ends in "&": fields a=1 and b=2 give
    // "a=1&b=2&" before the sign secret is appended.
    for (const auto& [name, value] : fields)
        text += name + "=" + value + "&";
    return Digest::md5Hex(text + std::string(signSecret));
}

} // namespace

HttpRequest IpaynowNotification::request(const Fields& payFields, const std::string& nowPayOrderNo,
                                         std::string_view signSecret) {
    // Works on a copy, which leaves payFields to supply notifyUrl. The incoming signature fields
    // are removed so they take no part in the new signature.
    Fields fields = payFields;
    fields.erase("mhtSignature");
    fields.erase("mhtSignType");
    fields["transStatus"] = "A001";
    fields["nowPayOrderNo"] = nowPayOrderNo;
    auto signature = signatureOf(fields, signSecret);
    fields["signType"] = "MD5";
    fields["signature"] = signature;

    HttpRequest request;
    request.method = "POST";
    // at throws when notifyUrl is absent; notifyPaid checks that it is present first.
    request.url = payFields.at("notifyUrl");
    request.contentType = "application/x-www-form-urlencoded";
    for (const auto& [name, value] : fields) {
        if (!request.body.empty())
            request.body += '&';
        request.body += NSURL::percentEscape(name) + "=" + NSURL::percentEscape(value);
    }
    return request;
}

} // namespace zembu
