#pragma once

#include <string>
#include <string_view>

namespace zembu {

// Message digests (OpenSSL EVP), as lower-case hex digits, two per byte.
class Digest {
public:
    static std::string md5Hex(std::string_view bytes);
    // HMAC-SHA256 of `bytes` under `key`.
    static std::string hmacSha256Hex(std::string_view key, std::string_view bytes);
};

} // namespace zembu
