#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zembu {

// The server's half of the Ipaynow sign exchange: the app sends the order's pre-sign text,
// percent-escaped, as the form field "sign_data"; the server answers with the signature that the
// payment service checks against the same secret.
class IpaynowSigner {
public:
    // The unescaped pre-sign text of a form body; empty optional when there is no "sign_data"
    // field or the form is broken.
    static std::optional<std::string> presignText(std::string_view formBody);

    // Whether the text says how a payment ended ("transStatus="), as only the payment service's
    // notification does. The server signs orders before they are paid and must never sign such a
    // text: the notification's signature is made the same way with the same secret, so that
    // signature would let anybody claim an order paid.
    static bool claimsAPaymentOutcome(std::string_view text);

    // Lower-case hex MD5 of the pre-sign text, "&" and the secret, in that order, with no other
    // bytes: MD5(text + "&" + secret). The "&" joins the secret as one more field of the text.
    static std::string signature(std::string_view presignText, std::string_view secret);
};

} // namespace zembu
