/*
 * Checks ShallowJson's two entry points with table-driven cases. parse takes a whole document or
 * refuses it with a reason. parseParts keeps the undamaged parts of a document and counts the
 * parts it leaves out. The outcome overloads render each result as one string: a document as its
 * compact dump, a refusal as "refused: " plus its reason. The cases cover the depth limit, member
 * names given twice, bytes after the document, NUL bytes and text that is cut short.
 */
#include "platform/json/ShallowJson.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

using Json = nlohmann::json;

// Brackets `levels` deep around nothing.
std::string nested(int levels) {
    // For example nested(2) is "[[]]". The cases show nested(32) is the deepest text still
    // accepted and nested(33) the shallowest refused.
    return std::string(levels, '[') + std::string(levels, ']');
}

// What a parse gave, as a test states it: the document, or "refused: <reason>".
std::string outcome(const std::variant<Json, ShallowJson::Refusal>& parsed) {
    // A refusal is checked first; otherwise the variant holds the parsed document, which is dumped
    // without spaces so expectations can be written compactly.
    if (auto* refusal = std::get_if<ShallowJson::Refusal>(&parsed))
        return "refused: " + refusal->reason;
    return std::get<Json>(parsed).dump();
}

// Same rendering for parseParts, with the count of dropped parts appended, for example
// {"list":[1,3]}, 1 left out.
std::string outcome(const std::variant<ShallowJson::Parts, ShallowJson::Refusal>& parsed) {
    if (auto* refusal = std::get_if<ShallowJson::Refusal>(&parsed))
        return "refused: " + refusal->reason;
    const auto& parts = std::get<ShallowJson::Parts>(parsed);
    return parts.document.dump() + ", " + std::to_string(parts.leftOut) + " left out";
}

// Shared expected strings. NotJson is compared whole, so the NUL-byte cases, whose reason carries
// an extra note, spell out their full text.
const std::string TooDeep = "refused: JSON nested deeper than 32 levels";
const std::string NamedTwice = "refused: JSON naming a member twice";
const std::string NotJson = "refused: not JSON";

TEST(ShallowJsonTest, ADocumentIsTakenWholeOrRefusedWithItsDamage) {
    struct Case {
        const char* name;
        std::string text;
        std::string outcome;
    };
    // A name counts as given twice only within one object: the same name in two sibling objects is
    // accepted. Brackets inside a string value do not add depth.
    const Case cases[] = {
        {"a document", R"({"a": [1, {"b": "c"}], "d": null})", R"({"a":[1,{"b":"c"}],"d":null})"},
        {"the same name in two objects", R"({"a": {"n": 1}, "b": {"n": 2}})", R"({"a":{"n":1},"b":{"n":2}})"},
        {"as deep as allowed", nested(32), nested(32)},
        {"one level too deep", nested(33), TooDeep},
        {"100,000 levels deep", nested(100000), TooDeep},
        {"brackets within a text do not count", R"(["[[[[", "]]"])", R"(["[[[[","]]"])"},
        {"a member of the document named twice", R"({"a": 1, "a": 2})", NamedTwice},
        {"a member named twice deep within", R"([{"a": [{"b": 1, "c": 2, "b": 1}]}])", NamedTwice},
        {"bytes after the document", R"({"a": 1} {"a": 2})", NotJson},
        {"bytes after a NUL", std::string(R"({"a": 1})") + std::string(2, '\0') + R"({"a": 2})",
         "refused: not JSON (a NUL byte)"},
        {"a NUL within a text", std::string("[\"a\0b\"]", 7), "refused: not JSON (a NUL byte)"},
        {"cut short", R"({"a": [1, 2)", NotJson},
        {"nothing", "", NotJson},
    };
    for (const auto& c : cases) {
        // Tags any failure with the case name, since the loop alone would not tell the rows apart.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome(ShallowJson::parse(c.text)), c.outcome);
    }
}

// Depth counts from the document, not from the part. In the third case the last entry is 32
// brackets deep on its own, but it sits inside the document object and the "list" array, so it is
// 34 deep and is left out along with the other two damaged entries.
TEST(ShallowJsonTest, DamageWithinAPartCostsOnlyThatPart) {
    struct Case {
        const char* name;
        std::string text;
        std::string outcome;
    };
    // The parts: each entry of "list" (an array) or "byName" (an object), and each other member.
    const Case cases[] = {
        {"nothing damaged", R"({"list": [1, {"a": 2}], "other": {"a": 3}})",
         R"({"list":[1,{"a":2}],"other":{"a":3}}, 0 left out)"},
        {"an entry with a member named twice", R"({"list": [1, {"a": 1, "a": 2}, 3]})",
         R"({"list":[1,3]}, 1 left out)"},
        {"entries damaged deep within, among good ones",
         R"({"list": [{"a": [{"b": 1, "b": 2}, 1]}, 1, )" + nested(40) + R"(, {"c": [[]]}, [)" + nested(31) +
             "]]}",
         R"({"list":[1,{"c":[[]]}]}, 3 left out)"},
        {"an entry by name with a member named twice", R"({"byName": {"x": {"a": 1, "a": 2}, "y": 2}})",
         R"({"byName":{"y":2}}, 1 left out)"},
        {"an entry by name nested too deep", R"({"byName": {"x": )" + nested(100) + R"(, "y": 2}})",
         R"({"byName":{"y":2}}, 1 left out)"},
        {"another member nested too deep", R"({"other": )" + nested(40) + R"(, "list": [1]})",
         R"({"list":[1]}, 1 left out)"},
        {"another member with a member named twice", R"({"list": [1], "other": {"a": 1, "a": 2}})",
         R"({"list":[1]}, 1 left out)"},
        {"a member of the document named twice", R"({"list": [1], "list": [2]})", NamedTwice},
        {"two entries by the same name", R"({"byName": {"x": 1, "x": 2}})", NamedTwice},
        {"a document that is no object nested too deep", "[1, " + nested(40) + "]", TooDeep},
        {"bytes after a NUL", std::string(R"({"list": [1]})") + std::string("\0{", 2),
         "refused: not JSON (a NUL byte)"},
        {"not JSON after a damaged entry", R"({"list": [{"a": 1, "a": 2}, )", NotJson},
    };
    // Damage at the document's own level still refuses the whole input, as parse does. That covers
    // a member of the document named twice, two entries under the same name, a document that is
    // not an object, a NUL byte, and text that is not JSON.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The key comes from the text itself. Rows that mention "byName" split the object under
        // that member by name. Every other row splits the "list" array, so the table needs no key
        // column.
        auto key = c.text.find("byName") != std::string::npos ? "byName" : "list";
        EXPECT_EQ(outcome(ShallowJson::parseParts(c.text, key)), c.outcome);
    }
}

} // namespace
} // namespace zembu
