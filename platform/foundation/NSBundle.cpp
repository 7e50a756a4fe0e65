/*
 * Loads a bundle's "Info.json" once, when the bundle is built, and answers lookups from the parsed
 * object. The main bundle is a single instance rooted at the resources folder under the source
 * directory fixed at build time.
 */
#include "platform/foundation/NSBundle.h"

#include "platform/foundation/Logger.h"

#include <fstream>

namespace zembu {

const NSBundle& NSBundle::mainBundle() {
    static const NSBundle bundle(std::filesystem::path(ZEMBU_SOURCE_DIR) / "resources");
    return bundle;
}

NSBundle::NSBundle(std::filesystem::path resourcePath) : m_resourcePath(std::move(resourcePath)) {
    // Read as is: a bundle resource is never rewritten or set aside.
    auto file = m_resourcePath / "Info.json";
    std::ifstream input(file);
    // Without exceptions, a parse failure, including a file that could not be opened, yields a
    // discarded value, which the object check below replaces.
    m_info = nlohmann::json::parse(input, nullptr, /*allow_exceptions=*/false);
    if (!m_info.is_object()) {
        platformLog.error("bundle information " + file.string() + " is missing or not a JSON object");
        m_info = nlohmann::json::object();
    }
}

std::optional<std::string> NSBundle::objectForInfoDictionaryKey(const std::string& key) const {
    auto found = m_info.find(key);
    // A key whose value is a number, array or object gives nothing, just as a missing key does.
    if (found == m_info.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

} // namespace zembu
