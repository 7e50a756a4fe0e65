/*
 * Builds an error's human text from its user info or from a generic sentence. Its one-line printed
 * form joins domain, code, that text and the user info.
 */
#include "platform/foundation/NSError.h"

namespace zembu {

std::string NSError::localizedDescription() const {
    if (m_userInfo.is_object()) {
        if (auto found = m_userInfo.find(NSLocalizedDescriptionKey);
            found != m_userInfo.end() && found->is_string())
            return found->get<std::string>();
    }
    // Domain "NSURLErrorDomain" with code -1 gives "The operation couldn't be completed.
    // (NSURLErrorDomain error -1.)".
    return "The operation couldn't be completed. (" + m_domain + " error " + std::to_string(m_code) + ".)";
}

std::string NSError::description() const {
    std::string text = "Error Domain=" + m_domain + " Code=" + std::to_string(m_code) + " \"" +
                       localizedDescription() + "\"";
    // The dump is compact and does not escape to ASCII; invalid UTF-8 is replaced rather than
    // throwing.
    if (!m_userInfo.is_null())
        text += " UserInfo=" + m_userInfo.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return text;
}

} // namespace zembu
