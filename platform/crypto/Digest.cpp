#include "platform/crypto/Digest.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace zembu {

namespace {

std::string hexText(const unsigned char* bytes, unsigned int length) {
    static constexpr char Digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * length);
    for (unsigned int index = 0; index < length; ++index) {
        text += Digits[bytes[index] >> 4];
        text += Digits[bytes[index] & 0x0f];
    }
    return text;
}

} // namespace

std::string Digest::md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    return hexText(digest, length);
}

std::string Digest::hmacSha256Hex(std::string_view key, std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(bytes.data()),
         bytes.size(), digest, &length);
    return hexText(digest, length);
}

} // namespace zembu
