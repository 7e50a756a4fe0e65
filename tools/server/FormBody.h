#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zembu {

// A form body (application/x-www-form-urlencoded): name=value fields joined by "&", names and
// values escaped, "+" for a blank and "%XX" for a byte.
class FormBody {
public:
    // Empty when a "%" is not followed by two hex digits.
    static std::optional<std::string> decode(std::string_view escaped);

    // The fields by their unescaped names, with unescaped values. Empty when a field has no "=", a
    // name comes twice (which of the two would count is anyone's guess) or an escape is broken.
    static std::optional<std::map<std::string, std::string>> fields(std::string_view body);
};

} // namespace zembu
