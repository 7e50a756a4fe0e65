/*
 * Splits a form body on "&" and "=" and unescapes each name and value. The whole body is given up
 * at the first bad field.
 */
#include "tools/server/FormBody.h"

#include "platform/foundation/NSURL.h"

#include <algorithm>

namespace zembu {

std::optional<std::string> FormBody::decode(std::string_view escaped) {
    std::string plusAsBlank(escaped);
    // Pluses become blanks before unescaping, so "a+b%2B" decodes to "a b+": an escaped plus stays
    // a plus.
    std::replace(plusAsBlank.begin(), plusAsBlank.end(), '+', ' ');
    return NSURL::percentUnescape(plusAsBlank);
}

std::optional<std::map<std::string, std::string>> FormBody::fields(std::string_view body) {
    std::map<std::string, std::string> fields;
    while (!body.empty()) {
        auto end = body.find('&');
        auto field = body.substr(0, end);
        body = end == std::string_view::npos ? std::string_view() : body.substr(end + 1);
        // Empty fields, as from "&&" or a trailing "&", are skipped.
        if (field.empty())
            continue;
        auto equals = field.find('=');
        if (equals == std::string_view::npos)
            return std::nullopt;
        auto name = decode(field.substr(0, equals));
        auto value = decode(field.substr(equals + 1));
        if (!name || !value || !fields.emplace(std::move(*name), std::move(*value)).second)
            return std::nullopt;
    }
    return fields;
}

} // namespace zembu
