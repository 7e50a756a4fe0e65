#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

namespace zembu {

// JSON that comes from outside the program (a request's body, a file of the data folder), taken
// only as far as it is sound. The parser never builds anything nested deeper than `MaxDepth`, more
// than any of our own documents holds: a document nested many thousands of levels deep would
// exhaust the stack wherever its tree is copied, printed or compared. A member named twice in one
// object is damage, not a choice of one of its values, and so are bytes after the document (a NUL
// byte included, which the JSON reader would otherwise take for the end of the text).
class ShallowJson {
public:
    static constexpr int MaxDepth = 32;

    // Why a text was not taken; it never quotes the text.
    struct Refusal {
        std::string reason;
    };

    // The document, refused whole when anything in it is damaged.
    static std::variant<nlohmann::json, Refusal> parse(std::string_view text);

    // A document that keeps one collection: an object whose member `key` holds the entries. Damage
    // within one of its parts (an entry of `key`, or another member of the document) costs only
    // that part, which is left out of the document and counted; damage anywhere else (a member of
    // the document, or an entry of the collection by name, named twice; a text that is not JSON)
    // refuses the whole document. Time in proportion to the text, however many parts are damaged.
    struct Parts {
        nlohmann::json document;
        std::size_t leftOut = 0;
    };
    static std::variant<Parts, Refusal> parseParts(std::string_view text, std::string_view key);
};

} // namespace zembu
