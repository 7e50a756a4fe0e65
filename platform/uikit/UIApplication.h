#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UILocalNotification.h"
#include "platform/uikit/UIUserNotificationSettings.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zembu {

class NSURL;

enum class UIApplicationState { Active, Inactive, Background };

// The running app as the platform sees it. Main thread only.
//
// The icon badge number and the pending local notifications belong to the installed app, not to
// one launch: they live in the data directory ("application.json"), written on every change, and
// a new process finds them there. The shared application belongs to one data directory: after
// `DataDirectory::set` the next `sharedApplication()` is a new launch that starts from what that
// folder holds (tests use this for "a new process").
class UIApplication : public NSObject {
public:
    static std::shared_ptr<UIApplication> sharedApplication();

    std::string className() const override { return "UIApplication"; }

    // The app keeps its delegate for the life of the process (a deliberate strong reference: the
    // delegate owns the app's window and is owned by nothing else).
    void setDelegate(std::shared_ptr<UIApplicationDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<UIApplicationDelegate>& delegate() const { return m_delegate; }

    // Lifecycle, as the platform drives it: launch (then active), leaving for the background,
    // coming back, termination. Each calls the delegate's handlers in the platform's order; a call
    // that does not fit the current state (coming back while active) is ignored.
    bool finishLaunching(const nlohmann::json& launchOptions = nullptr);
    void enterBackground();
    void enterForeground();
    void terminate();
    UIApplicationState applicationState() const { return m_state; }

    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden) { m_statusBarHidden = hidden; }

    std::int64_t applicationIconBadgeNumber() const { return m_badgeNumber; }
    void setApplicationIconBadgeNumber(std::int64_t number);

    // Copies of the pending reminders, in the order they were scheduled.
    std::vector<std::shared_ptr<UILocalNotification>> scheduledLocalNotifications() const;
    void scheduleLocalNotification(const std::shared_ptr<UILocalNotification>& notification);
    void cancelAllLocalNotifications();

    // The user's answer is not modelled: what was asked for is what is allowed.
    void registerUserNotificationSettings(const UIUserNotificationSettings& settings);
    std::optional<UIUserNotificationSettings> currentUserNotificationSettings() const {
        return m_notificationSettings;
    }

    // The URL schemes the app's bundle registers (its configuration at start). Compared without
    // regard to case, as the platform does.
    void setURLSchemes(std::vector<std::string> schemes) { m_urlSchemes = std::move(schemes); }
    const std::vector<std::string>& urlSchemes() const { return m_urlSchemes; }

    // Opens an address. Every address asked for is recorded (`openedURLs`). One under an own URL
    // scheme is handed to the delegate's `application_openURL_sourceApplication_annotation` on a
    // later turn of the run loop, as the phone does; "http" and "https" go to the browser. Returns
    // whether something opens it. `sourceApplication` is the bundle identifier of the app that
    // opens it when that is another app (a payment app returning).
    bool openURL(const std::shared_ptr<NSURL>& url,
                 const std::optional<std::string>& sourceApplication = std::nullopt);
    const std::vector<std::shared_ptr<NSURL>>& openedURLs() const { return m_openedURLs; }

private:
    UIApplication();
    void save() const;
    bool isOwnScheme(const std::string& scheme) const;

    std::shared_ptr<UIApplicationDelegate> m_delegate;
    UIApplicationState m_state = UIApplicationState::Inactive;
    bool m_launched = false;
    bool m_statusBarHidden = false;
    std::int64_t m_badgeNumber = 0;
    std::vector<std::shared_ptr<UILocalNotification>> m_localNotifications;
    std::optional<UIUserNotificationSettings> m_notificationSettings;
    std::vector<std::string> m_urlSchemes;
    std::vector<std::shared_ptr<NSURL>> m_openedURLs;
    std::filesystem::path m_file;
};

} // namespace zembu
