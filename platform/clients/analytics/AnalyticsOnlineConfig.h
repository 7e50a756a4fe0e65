#pragma once

#include "platform/foundation/NSObject.h"

#include <nlohmann/json.hpp>
#include <string>

namespace zembu {

// Holds the analytics service's online configuration; the object of its
// "OnlineConfigDidFinishedNotification".
class AnalyticsOnlineConfig : public NSObject {
public:
    std::string className() const override { return "AnalyticsOnlineConfig"; }
    // The configuration as the last check left it: an object, empty while the sandbox service
    // configures nothing.
    const nlohmann::json& params() const { return m_params; }

private:
    nlohmann::json m_params = nlohmann::json::object();
};

} // namespace zembu
