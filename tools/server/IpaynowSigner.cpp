/*
 * Takes the pre-sign text out of the app's form body, screens it for a payment outcome, and signs
 * it with MD5.
 */
#include "tools/server/IpaynowSigner.h"

#include "platform/crypto/Digest.h"
#include "tools/server/FormBody.h"

namespace zembu {

std::optional<std::string> IpaynowSigner::presignText(std::string_view formBody) {
    auto fields = FormBody::fields(formBody);
    if (!fields)
        return std::nullopt;
    auto text = fields->find("sign_data");
    if (text == fields->end())
        return std::nullopt;
    return text->second;
}

bool IpaynowSigner::claimsAPaymentOutcome(std::string_view text) {
    // A plain substring check: the marker counts wherever it appears in the text.
    return text.find("transStatus=") != std::string_view::npos;
}

std::string IpaynowSigner::signature(std::string_view presignText, std::string_view secret) {
    return Digest::md5Hex(std::string(presignText) + "&" + std::string(secret));
}

} // namespace zembu
