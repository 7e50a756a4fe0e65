#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zembu {

// The text of a JSON document that is to be kept or sent: a file's contents, a request's body.
// A text in the document that is not UTF-8 cannot be written as JSON, and replacing its bytes
// would keep or send something other than what the document holds; so such a document has no
// text, and the caller fails that one write or request, with a log line of its own.
class JsonText {
public:
    // `indent` as nlohmann::json::dump takes it: -1 for compact text.
    static std::optional<std::string> of(const nlohmann::json& document, int indent = -1);
};

} // namespace zembu
