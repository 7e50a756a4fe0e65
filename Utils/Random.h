#pragma once

#include <cstdint>
#include <vector>

namespace zembu {

class Random {
public:
    Random() = delete;

    // A uniform integer from min to max - 2 inclusive (never max - 1): the generator's bound is
    // max - min - 1. Spans of 1 and 2 give min, and so does an empty or reversed span.
    static std::int64_t randomInt(std::int64_t min, std::int64_t max);

    // A uniformly chosen element; a value-initialised T for an empty array.
    template <class T> static T randomElement(const std::vector<T>& array) {
        if (array.empty())
            return T{};
        return array[uniform(array.size())];
    }

private:
    // A uniform integer from 0 to bound - 1; 0 when bound is 0 or 1.
    static std::uint64_t uniform(std::uint64_t bound);
};

} // namespace zembu
