#pragma once

#include <cstdint>
#include <optional>

namespace zembu {

// A service with the count ordered; the all-in package carries no count. Kept with the catalogue
// though nothing uses it.
struct CardProduct {
    enum class Kind { QQZan, QQRenqi, QQShuo, QQZhuye, QQQuan };

    Kind kind = Kind::QQQuan;
    std::optional<std::int64_t> count; // absent for QQQuan

    bool operator==(const CardProduct&) const = default;
};

} // namespace zembu
