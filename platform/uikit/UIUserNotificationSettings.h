#pragma once

#include <cstdint>

namespace zembu {

// What the app asks to be allowed for its notifications; the types combine as bit flags
// (badge | sound | alert = 7).
enum UIUserNotificationType : std::uint32_t {
    UIUserNotificationTypeNone = 0,
    UIUserNotificationTypeBadge = 1 << 0,
    UIUserNotificationTypeSound = 1 << 1,
    UIUserNotificationTypeAlert = 1 << 2,
};

// Action categories are not offered: the app registers none.
struct UIUserNotificationSettings {
    std::uint32_t types = UIUserNotificationTypeNone;

    static UIUserNotificationSettings settingsForTypes(std::uint32_t types) { return {types}; }
    bool operator==(const UIUserNotificationSettings&) const = default;
};

} // namespace zembu
