/*
 * Tests the colour builders. UIColorFromHexString takes three or six hex digits, in either case,
 * with at most one leading '#'. Three digits are doubled, so "f0a" means ff, 00, aa and blue is
 * 170/255. Every other length, a non-hex character, an empty text or a second '#' gives no colour.
 * Alpha comes from a float argument. UIColorWithRGB divides each component by 255 without
 * clamping, and UIColorFromHex reads only the low 24 bits of its number.
 */
#include "Utils/UIColor+Zembu.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

TEST(UIColorZembuTest, HexTextsGiveTheirColourOrNone) {
    const float tenth = 0.1f;
    struct Case {
        const char* text;
        float alpha;
        std::optional<UIColor> colour;
    };
    // "#29262d" gives 0x29 = 41, 0x26 = 38 and 0x2d = 45, each divided by 255.
    const Case cases[] = {
        {"#FFF", tenth, UIColor(1, 1, 1, double(tenth))},
        {"FFF", tenth, UIColor(1, 1, 1, double(tenth))},
        {"#ffffff", 1, UIColor(1, 1, 1, 1)},
        {"#FFFFFF", 1, UIColor(1, 1, 1, 1)},
        {"#29262d", 0, UIColor(41 / 255.0, 38 / 255.0, 45 / 255.0, 0)},
        {"f0a", 1, UIColor(1, 0, 170 / 255.0, 1)},
        {"12345", 1, std::nullopt},
        {"1234567", 1, std::nullopt},
        {"ggg", 1, std::nullopt},
        {"", 1, std::nullopt},
        {"#", 1, std::nullopt},
        {"##fff", 1, std::nullopt},
        {"#12 456", 1, std::nullopt},
    };
    for (const auto& row : cases) {
        auto colour = UIColorFromHexString(row.text, row.alpha);
        ASSERT_EQ(colour.has_value(), row.colour.has_value()) << row.text;
        if (colour)
            EXPECT_TRUE(colour->isApproximately(*row.colour, 1e-12)) << row.text << " gave " << colour->description();
    }
    // Alpha is widened from single precision: not exactly 0.1.
    EXPECT_NE(UIColorFromHexString("#FFF", 0.1f)->alpha(), 0.1);
}

TEST(UIColorZembuTest, ColoursFromComponentsAndTwentyFourBitNumbers) {
    EXPECT_EQ(UIColorWithRGB(255, 0, 0), UIColor(1, 0, 0, 1));
    // 510 / 255 = 2 and -255 / 255 = -1 pass through as they are.
    EXPECT_EQ(UIColorWithRGB(510, -255, 0), UIColor(2, -1, 0, 1)) << "not clamped";
    EXPECT_EQ(UIColorFromHex(0x1d1d26), UIColor(29 / 255.0, 29 / 255.0, 38 / 255.0, 1));
    EXPECT_EQ(UIColorFromHex(0x7f8c88ff), UIColorFromHex(0x8c88ff)) << "bits above the low 24 are ignored";
    // -1 has all of its low 24 bits set, so each channel reads 255 and the colour is white.
    EXPECT_EQ(UIColorFromHex(-1), UIColor(1, 1, 1, 1));
}

} // namespace
} // namespace zembu
