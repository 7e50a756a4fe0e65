#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembu {

// A read-only view into a parsed JSON document, with the lenient reads that replies are read
// with. Copies share the document, so handing a reply or one of its rows around costs a reference
// count. A missing key, an index out of range, or a subscript of a value that is no object or
// array gives the null value, never an error.
//
// The plain reads never fail; they fall back as follows:
// - `stringValue`: a text as it is, a number in decimal, a boolean as "true"/"false", else "".
// - `intValue`: a whole number as it is; a fraction truncated toward zero (1.0 and 1.9 read 1);
//   true 1 and false 0; a text holding a whole decimal number (optional sign) that number;
//   anything else, or a number beyond 64 bits, 0.
// - `boolValue`: a boolean as it is, a number true when not zero, anything else false.
class JsonValue {
public:
    enum class Type { Null, Boolean, Number, String, Array, Object };

    JsonValue(); // the null value
    explicit JsonValue(nlohmann::json document);

    // Absent unless `text` is JSON whose top level is an object or an array (the platform's
    // default reading options refuse bare texts, numbers and literals).
    static std::optional<JsonValue> parse(std::string_view text);

    Type type() const;
    bool isNull() const { return m_node->is_null(); }

    JsonValue operator[](std::string_view key) const;
    JsonValue operator[](std::size_t index) const;

    std::optional<std::string> string() const; // absent unless a text
    std::string stringValue() const;
    std::int64_t intValue() const;
    bool boolValue() const;
    std::optional<std::vector<JsonValue>> array() const;                // absent unless an array
    std::optional<std::map<std::string, JsonValue>> dictionary() const; // absent unless an object

    // The printed form: the value as indented JSON text.
    std::string description() const;
    // Compact JSON text.
    std::string dump() const;
    const nlohmann::json& json() const { return *m_node; }

    bool operator==(const JsonValue& other) const { return *m_node == *other.m_node; }

private:
    JsonValue(std::shared_ptr<const nlohmann::json> document, const nlohmann::json* node)
        : m_document(std::move(document)), m_node(node) {}

    std::shared_ptr<const nlohmann::json> m_document; // keeps `m_node` alive; null for the null value
    const nlohmann::json* m_node;
};

} // namespace zembu
