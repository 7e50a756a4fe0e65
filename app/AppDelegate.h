#pragma once

#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIResponder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zembu {

class UIViewController;
class UIWindow;

// The application's delegate: the launch sequence, the return to the foreground and the return
// from a payment app. Launch and every return to the foreground have the order outbox post what
// it keeps again. Main thread only.
class AppDelegate : public UIResponder, public UIApplicationDelegate {
public:
    // Makes the window's root screen; the tab bar when none is given. A developer's hook:
    // `zembu --root` opens another screen in the tab bar's place.
    using RootFactory = std::function<std::shared_ptr<UIViewController>()>;

    static std::shared_ptr<AppDelegate> create(RootFactory makeRoot = {}) {
        return std::shared_ptr<AppDelegate>(new AppDelegate(std::move(makeRoot)));
    }
    std::string className() const override { return "AppDelegate"; }
    const SelectorTable& selectorTable() const override;

    // The URL schemes under which payment apps return to this app: "zembu" (BeeCloud) and
    // IpaynowScheme (Ipaynow and Bmob). The bundle registers them.
    static std::vector<std::string> urlSchemes();

    // Absent until launch makes the main window; then that window for the life of the process.
    std::shared_ptr<UIWindow> window;

    bool application_didFinishLaunchingWithOptions(UIApplication& application,
                                                   const nlohmann::json& launchOptions) override;
    void applicationWillEnterForeground(UIApplication& application) override;
    // Hands a "safepay" return to the client of the channel that the online parameters choose at
    // this moment; true in every case.
    bool application_openURL_sourceApplication_annotation(UIApplication& application,
                                                          const std::shared_ptr<NSURL>& url,
                                                          const std::optional<std::string>& sourceApplication,
                                                          const Id& annotation) override;

private:
    explicit AppDelegate(RootFactory makeRoot) : m_makeRoot(std::move(makeRoot)) {}

    static void styleBars();
    static void scheduleReminder(UIApplication& application);
    void showMainWindow();

    RootFactory m_makeRoot;
};

} // namespace zembu
