/*
 * Builds a random string of `length` characters from `alphabet`, using one generator that is
 * seeded once per process.
 */
#include "platform/clients/ServiceNumber.h"

#include <random>

namespace zembu {

std::string ServiceNumber::make(std::string_view alphabet, int length) {
    static std::mt19937_64 generator{std::random_device{}()};
    std::string number;
    for (int index = 0; index < length; ++index)
        number += alphabet[generator() % alphabet.size()];
    return number;
}

} // namespace zembu
