#pragma once

#include "platform/foundation/NSObject.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zembu {

// A failure as the platform reports it: a domain naming who failed, a code within that domain and
// a text for people.
class NSError : public NSObject {
public:
    NSError(std::string domain, std::int64_t code, std::string localizedDescription)
        : domain(std::move(domain)), code(code), localizedDescription(std::move(localizedDescription)) {}
    static std::shared_ptr<NSError> create(std::string domain, std::int64_t code,
                                           std::string localizedDescription) {
        return std::make_shared<NSError>(std::move(domain), code, std::move(localizedDescription));
    }

    std::string className() const override { return "NSError"; }
    // For log lines: Error Domain=<domain> Code=<code> "<text>"
    std::string description() const {
        return "Error Domain=" + domain + " Code=" + std::to_string(code) + " \"" + localizedDescription +
               "\"";
    }

    const std::string domain;
    const std::int64_t code;
    const std::string localizedDescription;
};

} // namespace zembu
