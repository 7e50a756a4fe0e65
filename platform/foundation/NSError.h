#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace zembu {

// An error as the platform reports it: a domain, a code and a user-info dictionary whose
// "NSLocalizedDescription" entry, when present, is the text shown to people.
class NSError {
public:
    NSError(std::string domain, std::int64_t code, nlohmann::json userInfo = nullptr)
        : m_domain(std::move(domain)), m_code(code), m_userInfo(std::move(userInfo)) {}

    const std::string& domain() const { return m_domain; }
    std::int64_t code() const { return m_code; }
    const nlohmann::json& userInfo() const { return m_userInfo; } // null when none was given

    std::string localizedDescription() const;
    // The printed form: domain, code, description and user info on one line.
    std::string description() const;

    bool operator==(const NSError&) const = default;

private:
    std::string m_domain;
    std::int64_t m_code;
    nlohmann::json m_userInfo;
};

inline constexpr char NSLocalizedDescriptionKey[] = "NSLocalizedDescription";
inline constexpr char NSURLErrorDomain[] = "NSURLErrorDomain";
inline constexpr char NSCocoaErrorDomain[] = "NSCocoaErrorDomain";

} // namespace zembu
