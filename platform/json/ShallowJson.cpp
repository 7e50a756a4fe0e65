#include "platform/json/ShallowJson.h"

namespace zembu {

bool ShallowJson::isShallow(std::string_view text) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > MaxDepth)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

std::variant<nlohmann::json, ShallowJson::Refusal> ShallowJson::parse(std::string_view text) {
    if (!isShallow(text))
        return Refusal{"JSON nested deeper than " + std::to_string(MaxDepth) + " levels"};
    auto document = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded())
        return Refusal{"not JSON"};
    return document;
}

} // namespace zembu
