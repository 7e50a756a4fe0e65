/*
 * Gives read-only access to a parsed nlohmann::json document. Each JsonValue holds a pointer to
 * one node plus a shared_ptr to the whole document, so children from operator[], array() and
 * dictionary() keep the tree alive after their parent is gone. A missing key, an index out of
 * range or a wrong type gives a value pointing at a static null node. The accessors then return
 * nullopt, an empty string, 0 or false instead of throwing.
 */
#include "platform/json/JsonValue.h"

#include <charconv>
#include <cmath>

namespace zembu {

namespace {

const nlohmann::json& nullJson() {
    // Shared by every default-constructed value; it is constant, so pointing at it needs no owner.
    static const nlohmann::json value;
    return value;
}

std::string dumped(const nlohmann::json& value, int indent) {
    // Replace rather than throw on text that is not UTF-8: printing must never fail.
    return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::int64_t wholeNumberOf(double number) {
    // Beyond 64 bits (or not a number) the cast is undefined; read those as 0.
    if (!std::isfinite(number) || number >= 9223372036854775808.0 || number < -9223372036854775808.0)
        return 0;
    return std::int64_t(number);
}

} // namespace

JsonValue::JsonValue() : m_node(&nullJson()) {}

JsonValue::JsonValue(nlohmann::json document) {
    // The document moves into shared ownership first, and m_node points into that owned copy.
    auto shared = std::make_shared<const nlohmann::json>(std::move(document));
    m_node = shared.get();
    m_document = std::move(shared);
}

std::optional<JsonValue> JsonValue::parse(std::string_view text) {
    auto document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    // Only an object or an array at the top counts. A bare number or string parses but gives
    // nullopt, as does malformed text.
    if (document.is_discarded() || !(document.is_object() || document.is_array()))
        return std::nullopt;
    return JsonValue(std::move(document));
}

JsonValue::Type JsonValue::type() const {
    // nlohmann's three number kinds become Number; null, discarded and binary values fall to Null.
    switch (m_node->type()) {
    case nlohmann::json::value_t::boolean:
        return Type::Boolean;
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        return Type::Number;
    case nlohmann::json::value_t::string:
        return Type::String;
    case nlohmann::json::value_t::array:
        return Type::Array;
    case nlohmann::json::value_t::object:
        return Type::Object;
    default:
        return Type::Null;
    }
}

JsonValue JsonValue::operator[](std::string_view key) const {
    if (!m_node->is_object())
        return {};
    auto found = m_node->find(key);
    if (found == m_node->end())
        return {};
    // The child shares the parent's document owner, so it keeps the whole tree alive.
    return JsonValue(m_document, &*found);
}

JsonValue JsonValue::operator[](std::size_t index) const {
    if (!m_node->is_array() || index >= m_node->size())
        return {};
    return JsonValue(m_document, &(*m_node)[index]);
}

std::optional<std::string> JsonValue::string() const {
    if (!m_node->is_string())
        return std::nullopt;
    return m_node->get<std::string>();
}

std::string JsonValue::stringValue() const {
    if (m_node->is_string())
        return m_node->get<std::string>();
    // Numbers and booleans print as compact JSON, so true gives "true" and 2.5 gives "2.5". Null,
    // arrays and objects give an empty string.
    if (m_node->is_number() || m_node->is_boolean())
        return dumped(*m_node, -1);
    return "";
}

std::int64_t JsonValue::intValue() const {
    switch (m_node->type()) {
    case nlohmann::json::value_t::number_integer:
        return m_node->get<std::int64_t>();
    case nlohmann::json::value_t::number_unsigned: {
        auto number = m_node->get<std::uint64_t>();
        // Unsigned values above INT64_MAX read as 0 instead of wrapping negative.
        return number > std::uint64_t(INT64_MAX) ? 0 : std::int64_t(number);
    }
    case nlohmann::json::value_t::number_float:
        return wholeNumberOf(m_node->get<double>());
    case nlohmann::json::value_t::boolean:
        return m_node->get<bool>() ? 1 : 0;
    case nlohmann::json::value_t::string: {
        const auto& text = m_node->get_ref<const std::string&>();
        std::string_view digits = text;
        // from_chars takes no leading plus, so one plus is stripped; "+-5" keeps its plus, fails
        // and gives 0.
        if (digits.starts_with('+') && !digits.starts_with("+-"))
            digits.remove_prefix(1);
        std::int64_t number = 0;
        auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        // The whole text must be the number: "12" gives 12, while "12px", "1.5", an empty string
        // or a value out of range gives 0.
        return error == std::errc() && stop == digits.data() + digits.size() ? number : 0;
    }
    default:
        return 0;
    }
}

bool JsonValue::boolValue() const {
    if (m_node->is_boolean())
        return m_node->get<bool>();
    // Any nonzero number is true, with integers read through double; strings are always false,
    // even "true".
    if (m_node->is_number())
        return m_node->get<double>() != 0;
    return false;
}

std::optional<std::vector<JsonValue>> JsonValue::array() const {
    if (!m_node->is_array())
        return std::nullopt;
    std::vector<JsonValue> elements;
    elements.reserve(m_node->size());
    for (const auto& element : *m_node)
        elements.push_back(JsonValue(m_document, &element));
    return elements;
}

std::optional<std::map<std::string, JsonValue>> JsonValue::dictionary() const {
    if (!m_node->is_object())
        return std::nullopt;
    std::map<std::string, JsonValue> members;
    for (const auto& [key, value] : m_node->items())
        members.emplace(key, JsonValue(m_document, &value));
    return members;
}

// Indents by 2 for reading, while dump() is compact. Both replace text that is not UTF-8 instead
// of failing as JsonText::of does.
std::string JsonValue::description() const {
    return dumped(*m_node, 2);
}

std::string JsonValue::dump() const {
    return dumped(*m_node, -1);
}

} // namespace zembu
