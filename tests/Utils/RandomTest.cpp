/*
 * Tests Random. randomInt(min, max) gives values from min to max minus two, and min alone when
 * that span is empty or negative; it stays in range over the whole int64 span. randomElement picks
 * each element of a vector and gives 0 for an empty one.
 */
#include "Utils/Random.h"

#include <gtest/gtest.h>
#include <limits>
#include <set>

namespace zembu {
namespace {

// 200000 draws must reach both ends, 100 and 998, and all 998 - 100 + 1 = 899 values between them;
// neither 999 nor 1000 is ever returned.
TEST(RandomTest, OrderSuffixRunsFrom100To998) {
    std::set<std::int64_t> seen;
    for (int i = 0; i < 200000; ++i) {
        auto value = Random::randomInt(100, 1000);
        ASSERT_GE(value, 100);
        ASSERT_LE(value, 998);
        seen.insert(value);
    }
    EXPECT_TRUE(seen.contains(100));
    EXPECT_TRUE(seen.contains(998));
    EXPECT_EQ(seen.size(), 899u);
}

TEST(RandomTest, NarrowAndEmptySpansGiveMin) {
    struct Case {
        std::int64_t min, max;
    };
    // With an upper end of max minus two, (5, 7) leaves only 5, and (5, 6), (5, 5) and (5, 4)
    // leave nothing above min, so each gives 5.
    for (auto [min, max] : {Case{5, 6}, Case{5, 7}, Case{5, 5}, Case{5, 4}}) {
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(Random::randomInt(min, max), min) << min << ", " << max;
    }
}

TEST(RandomTest, WideSpansStayInRange) {
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    constexpr auto highest = std::numeric_limits<std::int64_t>::max();
    for (int i = 0; i < 1000; ++i) {
        // The full int64 span must not overflow when the span is computed; the result still stays
        // at or below the maximum minus two.
        auto value = Random::randomInt(lowest, highest);
        ASSERT_LE(value, highest - 2);
        auto wide = Random::randomInt(0, std::int64_t(1) << 40);
        ASSERT_GE(wide, 0);
        ASSERT_LE(wide, (std::int64_t(1) << 40) - 2);
    }
}

TEST(RandomTest, RandomElementPicksFromTheArray) {
    EXPECT_EQ(Random::randomElement(std::vector<int>{42}), 42);
    // An empty vector gives a value-initialised 0.
    EXPECT_EQ(Random::randomElement(std::vector<int>{}), 0);
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i)
        seen.insert(Random::randomElement(std::vector<int>{1, 2, 3}));
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
}

} // namespace
} // namespace zembu
