#pragma once

#include "platform/foundation/NSObject.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zembu {

// A reminder that the platform shows at its fire date. The application keeps a copy when it is
// scheduled, so changing this object afterwards changes nothing pending.
class UILocalNotification : public NSObject {
public:
    static std::shared_ptr<UILocalNotification> create() { return std::make_shared<UILocalNotification>(); }
    std::string className() const override { return "UILocalNotification"; }

    // The form kept in the data directory; `fromJson` gives null for a malformed entry.
    nlohmann::json toJson() const;
    static std::shared_ptr<UILocalNotification> fromJson(const nlohmann::json& json);

    std::optional<double> fireDate; // seconds since 1970 on the run loop's clock
    std::optional<std::string> alertBody;
    std::int64_t applicationIconBadgeNumber = 0;
    nlohmann::json userInfo; // null when none
};

} // namespace zembu
