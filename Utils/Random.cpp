#include "Utils/Random.h"

#include <cstdlib>
#include <limits>
#include <random>

namespace zembu {

std::uint64_t Random::uniform(std::uint64_t bound) {
    if (bound <= 1)
        return 0;
    if (bound <= std::numeric_limits<std::uint32_t>::max())
        return ::arc4random_uniform(std::uint32_t(bound));
    // Spans beyond 32 bits: a 64-bit draw from the same kernel-seeded source.
    std::uniform_int_distribution<std::uint64_t> distribution(0, bound - 1);
    struct Source {
        using result_type = std::uint32_t;
        static constexpr result_type min() { return 0; }
        static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }
        result_type operator()() { return ::arc4random(); }
    } source;
    return distribution(source);
}

std::int64_t Random::randomInt(std::int64_t min, std::int64_t max) {
    if (max <= min)
        return min;
    // The span in unsigned arithmetic, which cannot overflow for any min < max.
    std::uint64_t span = std::uint64_t(max) - std::uint64_t(min);
    return std::int64_t(std::uint64_t(min) + uniform(span - 1));
}

} // namespace zembu
