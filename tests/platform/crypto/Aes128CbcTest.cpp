/*
 * Tests Aes128Cbc encryption and decryption with PKCS#7 padding. It covers the cipher text length,
 * a round trip, a standard known-answer block, and the refusal of bad keys or undecryptable input.
 * Refusal comes back as a result that tests false.
 */
#include "platform/crypto/Aes128Cbc.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

// Sixteen ASCII characters make sixteen bytes each, the AES-128 key size and the block size the
// vector must have.
constexpr std::string_view Key = "0123456789abcdef";
constexpr std::string_view Iv = "1234567890123456";

TEST(Aes128CbcTest, KnownAnswerForOneBlockGainsAWholePaddingBlock) {
    // Sixteen bytes of plain text: PKCS#7 adds a whole block of 0x10.
    auto cipher = Aes128Cbc::encrypt("exactly16bytes!!", Key, Iv);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->size(), 32u);
    EXPECT_EQ(Aes128Cbc::decrypt(*cipher, Key, Iv), "exactly16bytes!!");
}

TEST(Aes128CbcTest, CipherLengthIsTheNextWholeBlock) {
    struct Case {
        std::size_t plainLength;
        std::size_t cipherLength;
    };
    // Padding always adds one to sixteen bytes, so the length is (n / 16 + 1) * 16: 15 gives 16,
    // 16 gives 32, and 100 gives 6 * 16 + 16 = 112.
    for (auto [plain, expected] : {Case{0, 16}, Case{1, 16}, Case{15, 16}, Case{16, 32}, Case{17, 32}, Case{100, 112}}) {
        auto cipher = Aes128Cbc::encrypt(std::string(plain, 'x'), Key, Iv);
        ASSERT_TRUE(cipher);
        EXPECT_EQ(cipher->size(), expected) << plain;
    }
}

TEST(Aes128CbcTest, MatchesTheStandardCbcTestVector) {
    // NIST SP 800-38A F.2.1, first block, with the standard key and vector (binary).
    const unsigned char keyBytes[] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6,
                                      0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};
    const unsigned char ivBytes[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                     0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f};
    const unsigned char plainBytes[] = {0x6b, 0xc1, 0xbe, 0xe2, 0x2e, 0x40, 0x9f, 0x96,
                                        0xe9, 0x3d, 0x7e, 0x11, 0x73, 0x93, 0x17, 0x2a};
    const unsigned char expected[] = {0x76, 0x49, 0xab, 0xac, 0x81, 0x19, 0xb2, 0x46,
                                      0xce, 0xe9, 0x8e, 0x9b, 0x12, 0xe9, 0x19, 0x7d};
    auto cipher = Aes128Cbc::encrypt(std::string_view(reinterpret_cast<const char*>(plainBytes), 16),
                                     std::string_view(reinterpret_cast<const char*>(keyBytes), 16),
                                     std::string_view(reinterpret_cast<const char*>(ivBytes), 16));
    ASSERT_TRUE(cipher);
    // Only the first block is compared, because the padding block appended after it is not part of
    // the published vector.
    EXPECT_EQ(Aes128Cbc::Bytes(cipher->begin(), cipher->begin() + 16), Aes128Cbc::Bytes(expected, expected + 16));
}

TEST(Aes128CbcTest, RefusesBadKeysAndUndecryptableInput) {
    EXPECT_FALSE(Aes128Cbc::encrypt("x", "short", Iv));
    // Three bytes are not a whole block, and empty input holds no padding to remove, so both are
    // refused.
    EXPECT_FALSE(Aes128Cbc::decrypt({1, 2, 3}, Key, Iv));
    EXPECT_FALSE(Aes128Cbc::decrypt({}, Key, Iv));
    auto cipher = Aes128Cbc::encrypt("record", Key, Iv);
    // Under a different key of the right length, this fixed cipher text is expected to fail to
    // decrypt rather than yield other bytes.
    EXPECT_FALSE(Aes128Cbc::decrypt(*cipher, "fedcba9876543210", Iv));
}

} // namespace
} // namespace zembu
