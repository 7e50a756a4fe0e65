#include "platform/json/JsonText.h"

namespace zembu {

std::optional<std::string> JsonText::of(const nlohmann::json& document, int indent) {
    try {
        return document.dump(indent);
    } catch (const nlohmann::json::type_error&) {
        // 316: a text that is not UTF-8; the only error dumping a document can give.
        return std::nullopt;
    }
}

} // namespace zembu
