#pragma once

#include <string>
#include <string_view>

namespace zembu {

// The numbers a simulated payment service gives its orders and payments: random characters of an
// alphabet, so that numbers of different runs do not meet.
class ServiceNumber {
public:
    static constexpr std::string_view Decimal = "0123456789";
    static constexpr std::string_view LowerHex = "0123456789abcdef";

    static std::string make(std::string_view alphabet, int length);
};

} // namespace zembu
