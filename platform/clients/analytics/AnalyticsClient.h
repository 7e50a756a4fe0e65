#pragma once

#include "platform/clients/analytics/AnalyticsOnlineConfig.h"

#include <memory>
#include <optional>
#include <string>

namespace zembu {

inline constexpr const char* OnlineConfigDidFinishedNotification = "OnlineConfigDidFinishedNotification";

// The usage-analytics client (class-level, main thread only). Once started with an app key, it
// checks its online configuration when asked: each check ends on a later turn of the run loop by
// posting "OnlineConfigDidFinishedNotification" on the main thread, with the configuration holder
// as object and the configuration as user info — also when nothing changed.
class AnalyticsClient {
public:
    // An empty key leaves the client stopped (with a log line).
    static void startWithAppkey(const std::string& appKey);
    static void setAppVersion(const std::string& version);
    // Refused with a log line before the client is started.
    static void updateOnlineConfig();
    static std::shared_ptr<AnalyticsOnlineConfig> onlineConfig();

    static std::optional<std::string> appKey();
    static std::optional<std::string> appVersion();

    // Stopped, no version, a fresh configuration holder.
    static void reset();
};

} // namespace zembu
