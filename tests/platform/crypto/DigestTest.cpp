#include "platform/crypto/Digest.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

TEST(DigestTest, KnownDigestsComeOutAsLowerCaseHex) {
    EXPECT_EQ(Digest::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Digest::md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // RFC 4231, test case 2.
    EXPECT_EQ(Digest::hmacSha256Hex("Jefe", "what do ya want for nothing?"),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // A zero byte is part of the text, not its end.
    EXPECT_NE(Digest::md5Hex(std::string_view("a\0b", 3)), Digest::md5Hex("a"));
}

} // namespace
} // namespace zembu
