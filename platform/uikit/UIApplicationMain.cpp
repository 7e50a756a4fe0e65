#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIFont.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"

#include <malloc.h>
#include <map>

namespace zembu {

namespace {

std::map<std::string, UIApplication::DelegateFactory>& delegateClasses() {
    static std::map<std::string, UIApplication::DelegateFactory> classes;
    return classes;
}

} // namespace

void UIApplication::registerDelegateClass(const std::string& className, DelegateFactory factory) {
    delegateClasses()[className] = std::move(factory);
}

std::shared_ptr<UIApplication> UIApplication::launch(const std::string& delegateClassName,
                                                     const nlohmann::json& launchOptions) {
    // Meanwhile the app makes its first screens, up to their first text.
    UIFont::loadConfigurationInBackground();
    // Bitmaps as large as the screen come and go with every render. Allocated as mappings of
    // their own they go back to the system when freed; glibc's adaptive threshold would soon
    // put them in the heap, whose holes keep the peak several megabytes higher.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    auto found = delegateClasses().find(delegateClassName);
    auto delegate = found != delegateClasses().end() && found->second ? found->second() : nullptr;
    if (!delegate) {
        platformLog.error("no application delegate class is registered as \"" + delegateClassName + "\"");
        return nullptr;
    }
    auto application = sharedApplication();
    if (application->m_launched) {
        platformLog.error("the application has launched already");
        return nullptr;
    }
    application->setDelegate(std::move(delegate));
    application->finishLaunching(launchOptions);
    return application;
}

std::vector<std::shared_ptr<UIWindow>> UIApplication::windows() const { return UIWindow::allWindows(); }

std::shared_ptr<UIWindow> UIApplication::keyWindow() const { return UIWindow::keyWindow(); }

int UIApplicationMain(int, char*[], const std::optional<std::string>& principalClassName,
                      const std::optional<std::string>& delegateClassName) {
    if (principalClassName && *principalClassName != "UIApplication") {
        platformLog.error("the principal class \"" + *principalClassName + "\" is not an application class");
        return 1;
    }
    if (!delegateClassName) {
        platformLog.error("UIApplicationMain needs an application delegate class");
        return 1;
    }
    if (!UIApplication::launch(*delegateClassName))
        return 1;
    RunLoop::main().run();
    return 0;
}

} // namespace zembu
