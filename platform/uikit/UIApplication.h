#pragma once

#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UILocalNotification.h"
#include "platform/uikit/UIUserNotificationSettings.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zembu {

class NSURL;
class UIWindow;

enum class UIApplicationState { Active, Inactive, Background };

// Posted by the shared application (as the object) once the delegate has finished launching, and
// on every return to the foreground once the delegate has heard of it, for the parts of the
// platform that act at these moments whatever the app does.
inline constexpr const char* UIApplicationDidFinishLaunchingNotification =
    "UIApplicationDidFinishLaunchingNotification";
inline constexpr const char* UIApplicationWillEnterForegroundNotification =
    "UIApplicationWillEnterForegroundNotification";

// The running app as the platform sees it. Main thread only.
//
// The icon badge number and the pending local notifications belong to the installed app, not to
// one launch: they live in the data directory ("application.json"), written on every change, and
// a new process finds them there. The shared application belongs to one data directory: after
// `DataDirectory::set` the next `sharedApplication()` is a new launch that starts from what that
// folder holds (tests use this for "a new process").
//
// Starting the app: `UIApplicationMain` makes the delegate from the class registered under its
// name, launches and runs the main run loop until it is stopped. A headless driver (the
// simulator, tests) calls `launch` instead and runs the loop itself.
class UIApplication : public UIResponder {
public:
    static std::shared_ptr<UIApplication> sharedApplication();

    // Delegate classes by name, as the runtime knows them; registering a name again replaces it.
    using DelegateFactory = std::function<std::shared_ptr<UIApplicationDelegate>()>;
    static void registerDelegateClass(const std::string& className, DelegateFactory factory);
    template <class Delegate>
    static void registerDelegateClass(const std::string& className) {
        registerDelegateClass(className, [] { return std::make_shared<Delegate>(); });
    }
    // Makes the shared application's delegate from the class registered under that name and
    // finishes launching (the delegate's `didFinishLaunching`, then `didBecomeActive`); returns
    // once the launch handler has returned. Null, with a log line, for a name nobody registered
    // or an application that has launched already.
    static std::shared_ptr<UIApplication> launch(const std::string& delegateClassName,
                                                 const nlohmann::json& launchOptions = nullptr);

    std::string className() const override { return "UIApplication"; }

    // The app keeps its delegate for the life of the process (a deliberate strong reference: the
    // delegate owns the app's window and is owned by nothing else).
    void setDelegate(std::shared_ptr<UIApplicationDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<UIApplicationDelegate>& delegate() const { return m_delegate; }

    // Lifecycle, as the platform drives it: launch (then active), leaving for the background,
    // coming back, termination. Each calls the delegate's handlers in the platform's order, and
    // posts the notifications above; a call that does not fit the current state (coming back
    // while active) is ignored.
    bool finishLaunching(const nlohmann::json& launchOptions = nullptr);
    void enterBackground();
    void enterForeground();
    void terminate();
    UIApplicationState applicationState() const { return m_state; }

    // The app's windows, in the order they were made, and the key one (null before any).
    std::vector<std::shared_ptr<UIWindow>> windows() const;
    std::shared_ptr<UIWindow> keyWindow() const;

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

// The app's entry: launches the shared application with the delegate class registered under
// `delegateClassName`, then runs the main run loop until it is stopped, and returns 0. The
// principal class, when given, must be "UIApplication". Returns 1, with a log line, when the
// app cannot start (an unknown class, no delegate class).
int UIApplicationMain(int argc, char* argv[], const std::optional<std::string>& principalClassName,
                      const std::optional<std::string>& delegateClassName);

} // namespace zembu
