#pragma once

#include "platform/net/HttpRequest.h"

#include <map>
#include <string>
#include <string_view>

namespace zembu {

// The Ipaynow service's notice of a paid order to the order's `notifyUrl`: a form-encoded POST of
// every field of the pay text but its signature fields, plus `transStatus` (A001: paid) and the
// service's own payment number `nowPayOrderNo`, signed with `signType` MD5 and `signature`: the
// lower-case hex MD5 of the other fields, sorted by name, as "name=value" (values unescaped)
// joined by "&", then "&" and the merchant's sign secret.
class IpaynowNotification {
public:
    using Fields = std::map<std::string, std::string>; // by name, in byte order

    // `payFields`: the fields of the signed pay text, by name; the request goes to its `notifyUrl`.
    static HttpRequest request(const Fields& payFields, const std::string& nowPayOrderNo,
                               std::string_view signSecret);
};

} // namespace zembu
