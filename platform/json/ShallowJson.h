#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

namespace zembu {

// JSON that comes from outside the program (a request's body, a file of the data folder), parsed
// only when it nests no deeper than `MaxDepth`, more than any of our own documents holds. A document
// nested many thousands of levels deep would exhaust the stack wherever its tree is copied, printed
// or compared, so its depth is found by a scan of the text before any tree is made.
class ShallowJson {
public:
    static constexpr int MaxDepth = 32;

    // Why a text was not taken; it never quotes the text.
    struct Refusal {
        std::string reason;
    };

    static std::variant<nlohmann::json, Refusal> parse(std::string_view text);

    // True when no array or object of `text` lies deeper than `MaxDepth` (brackets inside strings
    // do not count). Says nothing of whether the rest of the text is JSON.
    static bool isShallow(std::string_view text);
};

} // namespace zembu
