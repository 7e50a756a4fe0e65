/*
 * Keeps the running app's state: its delegate, lifecycle state, icon badge, pending local
 * notifications, notification settings and URL schemes. The badge and the notifications are read
 * from application.json in the data directory when an instance is made, and the whole file is
 * rewritten by save after each change. sharedApplication makes a new instance whenever the data
 * directory's generation changes, so each instance starts from its own folder. Lifecycle calls
 * check the current state, then call the delegate and post notifications in a fixed order. openURL
 * records every address and delivers own-scheme ones to the delegate on a later run-loop turn.
 */
#include "platform/uikit/UIApplication.h"

#include "platform/foundation/DataDirectory.h"
#include "platform/foundation/JsonFile.h"
#include "platform/foundation/Logger.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/RunLoop.h"

#include <algorithm>
#include <cctype>

namespace zembu {

namespace {

// Each character goes through unsigned char, because std::tolower is undefined for negative char
// values.
std::string lowercase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

} // namespace

std::shared_ptr<UIApplication> UIApplication::sharedApplication() {
    static std::shared_ptr<UIApplication> application;
    static std::uint64_t applicationGeneration = 0;
    // After the data directory changes generation, the old instance is dropped here. Callers that
    // still hold it keep it alive, but it no longer is the shared one.
    if (!application || applicationGeneration != DataDirectory::generation()) {
        application.reset(new UIApplication);
        applicationGeneration = DataDirectory::generation();
    }
    return application;
}

UIApplication::UIApplication() : m_file(DataDirectory::path() / "application.json") {
    auto stored = JsonFile::load(m_file);
    // A missing or non-object file leaves the defaults: badge 0 and no notifications.
    if (!stored.is_object())
        return;
    // A badge stored with the wrong type is ignored, and the default is kept.
    if (auto badge = stored.find("applicationIconBadgeNumber");
        badge != stored.end() && badge->is_number_integer())
        m_badgeNumber = badge->get<std::int64_t>();
    if (auto pending = stored.find("scheduledLocalNotifications");
        pending != stored.end() && pending->is_array()) {
        for (const auto& entry : *pending) {
            // A malformed entry is skipped on its own; the valid ones around it are still loaded.
            if (auto notification = UILocalNotification::fromJson(entry))
                m_localNotifications.push_back(std::move(notification));
            else
                platformLog.error("malformed local notification skipped in " + m_file.string());
        }
    }
}

// Both keys are written every time, so the file is always a full snapshot of the two values.
void UIApplication::save() const {
    auto pending = nlohmann::json::array();
    for (const auto& notification : m_localNotifications)
        pending.push_back(notification->toJson());
    JsonFile::save(m_file,
                   {{"applicationIconBadgeNumber", m_badgeNumber}, {"scheduledLocalNotifications", pending}});
}

bool UIApplication::finishLaunching(const nlohmann::json& launchOptions) {
    // A second launch returns false without calling the delegate or posting anything.
    if (m_launched) {
        platformLog.error("the application has launched already");
        return false;
    }
    m_launched = true;
    // A local copy keeps the delegate alive through its own callbacks even if a handler replaces
    // it.
    auto delegate = m_delegate;
    bool launched =
        delegate ? delegate->application_didFinishLaunchingWithOptions(*this, launchOptions) : true;
    // Posted whatever the delegate returned; the state turns Active only after this.
    NSNotificationCenter::defaultCenter().post(UIApplicationDidFinishLaunchingNotification,
                                               shared_from_this());
    m_state = UIApplicationState::Active;
    if (delegate)
        delegate->applicationDidBecomeActive(*this);
    return launched;
}

void UIApplication::enterBackground() {
    // Only Active leads to Background, so a call before launch or a repeated call does nothing.
    if (m_state != UIApplicationState::Active)
        return;
    auto delegate = m_delegate;
    if (delegate)
        delegate->applicationWillResignActive(*this);
    m_state = UIApplicationState::Background;
    if (delegate)
        delegate->applicationDidEnterBackground(*this);
}

void UIApplication::enterForeground() {
    if (m_state != UIApplicationState::Background)
        return;
    auto delegate = m_delegate;
    if (delegate)
        delegate->applicationWillEnterForeground(*this);
    // Posted after the delegate's willEnterForeground and before the state is Active again.
    NSNotificationCenter::defaultCenter().post(UIApplicationWillEnterForegroundNotification,
                                               shared_from_this());
    m_state = UIApplicationState::Active;
    if (delegate)
        delegate->applicationDidBecomeActive(*this);
}

// Only tells the delegate; the application state is left as it was.
void UIApplication::terminate() {
    if (auto delegate = m_delegate)
        delegate->applicationWillTerminate(*this);
}

void UIApplication::setApplicationIconBadgeNumber(std::int64_t number) {
    // Setting the same number again does not rewrite the file.
    if (number == m_badgeNumber)
        return;
    m_badgeNumber = number;
    save();
}

std::vector<std::shared_ptr<UILocalNotification>> UIApplication::scheduledLocalNotifications() const {
    std::vector<std::shared_ptr<UILocalNotification>> copies;
    // Copies go through a JSON round trip, so a caller changing them cannot alter the stored
    // schedule.
    for (const auto& notification : m_localNotifications)
        copies.push_back(UILocalNotification::fromJson(notification->toJson()));
    return copies;
}

void UIApplication::scheduleLocalNotification(const std::shared_ptr<UILocalNotification>& notification) {
    // A null notification is ignored and the file is not written.
    if (!notification)
        return;
    // The stored entry is a JSON copy, so later changes to the caller's object do not reach the
    // saved schedule.
    m_localNotifications.push_back(UILocalNotification::fromJson(notification->toJson()));
    save();
}

void UIApplication::cancelAllLocalNotifications() {
    m_localNotifications.clear();
    save();
}

void UIApplication::registerUserNotificationSettings(const UIUserNotificationSettings& settings) {
    m_notificationSettings = settings;
}

bool UIApplication::isOwnScheme(const std::string& scheme) const {
    auto wanted = lowercase(scheme);
    // For example, the scheme "MyApp" matches a registered "myapp".
    return std::any_of(m_urlSchemes.begin(), m_urlSchemes.end(),
                       [&](const std::string& own) { return lowercase(own) == wanted; });
}

bool UIApplication::openURL(const std::shared_ptr<NSURL>& url,
                            const std::optional<std::string>& sourceApplication) {
    if (!url)
        return false;
    m_openedURLs.push_back(url);

    // An address without a scheme skips the own-scheme check and falls through to the browser
    // test.
    if (!url->scheme().empty() && isOwnScheme(url->scheme())) {
        // Held weakly so that a pending delivery does not keep a replaced application alive; if it
        // is gone, the posted call does nothing.
        std::weak_ptr<UIApplication> weakSelf = std::static_pointer_cast<UIApplication>(shared_from_this());
        RunLoop::main().post([weakSelf, url, sourceApplication] {
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (auto delegate = self->m_delegate)
                delegate->application_openURL_sourceApplication_annotation(*self, url, sourceApplication,
                                                                           nullptr);
            else
                platformLog.warning("no application delegate takes " + url->absoluteString());
        });
        // Returns true at once; the delegate's own answer arrives later and is not used.
        return true;
    }
    auto scheme = lowercase(url->scheme());
    // Lowercased first, so "HTTPS" also counts as the browser's.
    if (scheme == "http" || scheme == "https") {
        platformLog.info("the browser opens " + url->absoluteString());
        return true;
    }
    platformLog.info("no app opens " + url->absoluteString());
    return false;
}

} // namespace zembu
