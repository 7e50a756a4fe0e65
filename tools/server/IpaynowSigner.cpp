#include "tools/server/IpaynowSigner.h"

#include <openssl/evp.h>

namespace zembu {

namespace {

constexpr std::string_view FieldName = "sign_data=";

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Form decoding: "%XX" is one byte and "+" a blank; a "%" without two hex digits is refused.
std::optional<std::string> formDecode(std::string_view escaped) {
    std::string text;
    for (std::size_t index = 0; index < escaped.size(); ++index) {
        char c = escaped[index];
        if (c == '+') {
            text += ' ';
        } else if (c != '%') {
            text += c;
        } else {
            int high = index + 2 < escaped.size() ? hexValue(escaped[index + 1]) : -1;
            int low = high >= 0 ? hexValue(escaped[index + 2]) : -1;
            if (low < 0)
                return std::nullopt;
            text += char(high * 16 + low);
            index += 2;
        }
    }
    return text;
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
    static constexpr char Hex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int index = 0; index < length; ++index) {
        hex += Hex[digest[index] >> 4];
        hex += Hex[digest[index] & 0x0f];
    }
    return hex;
}

} // namespace zembu
