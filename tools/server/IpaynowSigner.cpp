#include "tools/server/IpaynowSigner.h"

#include "platform/foundation/NSURL.h"
#include "tools/server/HexText.h"

#include <algorithm>
#include <openssl/evp.h>

namespace zembu {

namespace {

constexpr std::string_view FieldName = "sign_data=";

// Form decoding: "+" is a blank and "%XX" one byte; a "%" without two hex digits is refused.
std::optional<std::string> formDecode(std::string_view escaped) {
    std::string plusAsBlank(escaped);
    std::replace(plusAsBlank.begin(), plusAsBlank.end(), '+', ' ');
    return NSURL::percentUnescape(plusAsBlank);
}

} // namespace

std::optional<std::string> IpaynowSigner::presignText(std::string_view formBody) {
    while (!formBody.empty()) {
        auto end = formBody.find('&');
        auto field = formBody.substr(0, end);
        if (field.starts_with(FieldName))
            return formDecode(field.substr(FieldName.size()));
        formBody = end == std::string_view::npos ? std::string_view() : formBody.substr(end + 1);
    }
    return std::nullopt;
}

std::string IpaynowSigner::signature(std::string_view presignText, std::string_view secret) {
    std::string material = std::string(presignText) + "&" + std::string(secret);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(material.data(), material.size(), digest, &length, EVP_md5(), nullptr);
    return hexText({reinterpret_cast<const char*>(digest), length});
}

} // namespace zembu
