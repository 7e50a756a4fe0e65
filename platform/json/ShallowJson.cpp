#include "platform/json/ShallowJson.h"

#include <optional>
#include <vector>

namespace zembu {

namespace {

using Json = nlohmann::json;

// Builds a document from the parser's events, keeping to the limits of ShallowJson. With a
// collection key, a damaged part is passed over to its end and then taken out of its container
// (the last value put there), so that leaving out many parts costs no more than reading them.
class ShallowBuilder final : public Json::json_sax_t {
public:
    explicit ShallowBuilder(std::optional<std::string_view> collectionKey) : m_collectionKey(collectionKey) {}

    Json document;
    std::size_t leftOut = 0;
    std::optional<std::string> refusal;

    bool null() override { return value(nullptr); }
    bool boolean(bool flag) override { return value(flag); }
    bool number_integer(number_integer_t number) override { return value(number); }
    bool number_unsigned(number_unsigned_t number) override { return value(number); }
    bool number_float(number_float_t number, const string_t&) override { return value(number); }
    bool string(string_t& text) override { return value(std::move(text)); }
    bool binary(binary_t& bytes) override { return value(Json::binary(std::move(bytes))); }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

    bool key(string_t& name) override {
        if (m_passingOver)
            return true;
        if (m_open.back().node->contains(name))
            return damaged("JSON naming a member twice", m_depth - 1);
        if (m_depth == 1)
            m_member = name;
        m_key = std::move(name);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const Json::exception&) override {
        refusal = "not JSON";
        return false;
    }

private:
    // A container being built, and the name it has in its object.
    struct Open {
        Json* node;
        std::string name;
    };

    bool value(Json scalar) {
        if (!m_passingOver)
            put(std::move(scalar));
        return true;
    }

    bool open(Json container) {
        // `m_depth` containers hold this one.
        if (!m_passingOver && m_depth >= ShallowJson::MaxDepth &&
            !damaged("JSON nested deeper than " + std::to_string(ShallowJson::MaxDepth) + " levels", m_depth))
            return false;
        ++m_depth;
        if (!m_passingOver) {
            std::string name = m_open.empty() || m_open.back().node->is_array() ? std::string() : m_key;
            m_open.push_back({put(std::move(container)), std::move(name)});
        }
        return true;
    }

    bool close() {
        --m_depth;
        if (!m_passingOver)
            m_open.pop_back();
        else if (m_depth == *m_passingOver)
            leaveOutPart();
        return true;
    }

    // Puts a value where the text has it; where it now lives.
    Json* put(Json value) {
        if (m_open.empty()) {
            document = std::move(value);
            return &document;
        }
        auto& container = *m_open.back().node;
        if (container.is_array()) {
            auto& array = container.get_ref<Json::array_t&>();
            array.push_back(std::move(value));
            return &array.back();
        }
        return &container.get_ref<Json::object_t&>()
                    .emplace(std::move(m_key), std::move(value))
                    .first->second;
    }

    // The depth of the part that holds what is read now, if damage here may cost only a part.
    std::optional<int> partDepth() const {
        if (!m_collectionKey || m_open.empty() || !m_open.front().node->is_object())
            return std::nullopt;
        return m_member == *m_collectionKey ? 2 : 1;
    }

    // Damage found in the container at `depth`: the part that holds it is passed over to its end;
    // outside any part, the document is refused (false stops the parser).
    bool damaged(std::string reason, int depth) {
        auto part = partDepth();
        if (!part || depth < *part) {
            refusal = std::move(reason);
            return false;
        }
        ++leftOut;
        m_passingOver = *part;
        return true;
    }

    // The damaged part has ended: out of the container that holds it, where it is the last value.
    void leaveOutPart() {
        auto depth = std::size_t(*m_passingOver);
        m_passingOver.reset();
        auto name = std::move(m_open[depth].name);
        m_open.resize(depth);
        auto& container = *m_open.back().node;
        if (container.is_array())
            container.get_ref<Json::array_t&>().pop_back();
        else
            container.get_ref<Json::object_t&>().erase(name);
    }

    std::optional<std::string_view> m_collectionKey;
    std::vector<Open> m_open;         // the containers being built, the document first
    int m_depth = 0;                  // the containers open in the text, built or passed over
    std::string m_key;                // the name of the next value of an object
    std::string m_member;             // the member of the document being read
    std::optional<int> m_passingOver; // the depth of the damaged part being passed over
};

std::optional<std::string> parseInto(ShallowBuilder& builder, std::string_view text) {
    if (text.find('\0') != std::string_view::npos)
        return "not JSON (a NUL byte)";
    if (!Json::sax_parse(text.begin(), text.end(), &builder))
        return builder.refusal.value_or("not JSON");
    return std::nullopt;
}

} // namespace

std::variant<nlohmann::json, ShallowJson::Refusal> ShallowJson::parse(std::string_view text) {
    ShallowBuilder builder(std::nullopt);
    if (auto refusal = parseInto(builder, text))
        return Refusal{std::move(*refusal)};
    return std::move(builder.document);
}

std::variant<ShallowJson::Parts, ShallowJson::Refusal> ShallowJson::parseParts(std::string_view text,
                                                                               std::string_view key) {
    ShallowBuilder builder(key);
    if (auto refusal = parseInto(builder, text))
        return Refusal{std::move(*refusal)};
    return Parts{std::move(builder.document), builder.leftOut};
}

} // namespace zembu
