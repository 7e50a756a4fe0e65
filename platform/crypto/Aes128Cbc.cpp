/*
 * Wraps OpenSSL's EVP interface for AES-128-CBC. Each call checks lengths, then makes a fresh
 * cipher context owned by a `unique_ptr` that frees it on every return path. It runs update then
 * final and trims the output buffer to what was written. A failing OpenSSL step gives an empty
 * optional, never partial output.
 */
#include "platform/crypto/Aes128Cbc.h"

#include <memory>
#include <openssl/evp.h>

namespace zembu {

namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

constexpr std::size_t BlockSize = 16;

const unsigned char* bytesOf(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

} // namespace

std::optional<Aes128Cbc::Bytes> Aes128Cbc::encrypt(std::string_view plainText, std::string_view key,
                                                   std::string_view iv) {
    if (key.size() != BlockSize || iv.size() != BlockSize)
        return std::nullopt;
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, bytesOf(key), bytesOf(iv)) != 1)
        return std::nullopt;

    // Padding adds 1 to 16 bytes, so one spare block suffices: 20 plain bytes give 32 cipher bytes
    // within the 36 allocated.
    Bytes out(plainText.size() + BlockSize);
    int written = 0;
    int finalWritten = 0;
    if (EVP_EncryptUpdate(context.get(), out.data(), &written, bytesOf(plainText), int(plainText.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), out.data() + written, &finalWritten) != 1)
        return std::nullopt;
    out.resize(std::size_t(written + finalWritten));
    return out;
}

std::optional<std::string> Aes128Cbc::decrypt(const Bytes& cipherText, std::string_view key, std::string_view iv) {
    // Padded CBC output is always whole blocks and never empty, so other lengths are refused
    // before OpenSSL sees them.
    if (key.size() != BlockSize || iv.size() != BlockSize || cipherText.empty() ||
        cipherText.size() % BlockSize != 0)
        return std::nullopt;
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, bytesOf(key), bytesOf(iv)) != 1)
        return std::nullopt;

    std::string out(cipherText.size() + BlockSize, '\0');
    int written = 0;
    int finalWritten = 0;
    auto* target = reinterpret_cast<unsigned char*>(out.data());
    // The final step checks and strips the padding, and fails when it does not match.
    if (EVP_DecryptUpdate(context.get(), target, &written, cipherText.data(), int(cipherText.size())) != 1 ||
        EVP_DecryptFinal_ex(context.get(), target + written, &finalWritten) != 1)
        return std::nullopt;
    out.resize(std::size_t(written + finalWritten));
    return out;
}

} // namespace zembu
