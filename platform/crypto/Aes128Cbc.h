#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembu {

// AES-128 in CBC mode with PKCS#7 padding (OpenSSL EVP). Key and initialisation vector are
// 16 bytes each.
class Aes128Cbc {
public:
    using Bytes = std::vector<std::uint8_t>;

    // Empty optional when the key or vector is not 16 bytes long.
    static std::optional<Bytes> encrypt(std::string_view plainText, std::string_view key, std::string_view iv);
    // Empty optional when the cipher text does not decrypt (wrong length, wrong padding, wrong key).
    static std::optional<std::string> decrypt(const Bytes& cipherText, std::string_view key, std::string_view iv);
};

} // namespace zembu
