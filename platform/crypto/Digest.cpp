/*
 * Computes MD5 and HMAC-SHA256 through OpenSSL one-shot calls into an `EVP_MAX_MD_SIZE` buffer. It
 * hex-encodes only the length the call reports: MD5's 16 bytes become 32 digits, and SHA-256's 32
 * bytes become 64.
 */
#include "platform/crypto/Digest.h"

#include "platform/crypto/HexText.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace zembu {

std::string Digest::md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    return hexText({reinterpret_cast<const char*>(digest), length});
}

std::string Digest::hmacSha256Hex(std::string_view key, std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(bytes.data()),
         bytes.size(), digest, &length);
    return hexText({reinterpret_cast<const char*>(digest), length});
}

} // namespace zembu
