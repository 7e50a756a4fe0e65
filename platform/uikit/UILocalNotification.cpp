/*
 * Converts a local notification to a JSON object and back. Optional fields are written only when
 * set, and reading rejects the whole entry if any present field has the wrong type.
 */
#include "platform/uikit/UILocalNotification.h"

namespace zembu {

nlohmann::json UILocalNotification::toJson() const {
    // The badge number and userInfo are always written; userInfo may be null.
    nlohmann::json json = {{"applicationIconBadgeNumber", applicationIconBadgeNumber},
                           {"userInfo", userInfo}};
    if (fireDate)
        json["fireDate"] = *fireDate;
    if (alertBody)
        json["alertBody"] = *alertBody;
    return json;
}

std::shared_ptr<UILocalNotification> UILocalNotification::fromJson(const nlohmann::json& json) {
    // Anything other than a JSON object gives null.
    if (!json.is_object())
        return nullptr;
    auto fireDate = json.find("fireDate");
    auto alertBody = json.find("alertBody");
    auto badge = json.find("applicationIconBadgeNumber");
    // All types are checked before anything is built, so a bad entry gives null rather than a
    // partly filled notification. The fire date may be any number, but the badge must be an
    // integer.
    if ((fireDate != json.end() && !fireDate->is_number()) ||
        (alertBody != json.end() && !alertBody->is_string()) ||
        (badge != json.end() && !badge->is_number_integer()))
        return nullptr;

    auto notification = create();
    if (fireDate != json.end())
        notification->fireDate = fireDate->get<double>();
    if (alertBody != json.end())
        notification->alertBody = alertBody->get<std::string>();
    if (badge != json.end())
        notification->applicationIconBadgeNumber = badge->get<std::int64_t>();
    // A missing userInfo becomes JSON null.
    notification->userInfo = json.value("userInfo", nlohmann::json());
    return notification;
}

} // namespace zembu
