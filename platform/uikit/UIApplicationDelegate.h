#pragma once

#include "platform/foundation/NSObject.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace zembu {

class NSURL;
class UIApplication;

// The application's delegate. Every call is optional and arrives on the main thread. Method names
// are the selectors with the colons between their parts written as "_"
// ("application:openURL:sourceApplication:annotation:" is
// `application_openURL_sourceApplication_annotation`).
class UIApplicationDelegate {
public:
    virtual ~UIApplicationDelegate() = default;

    virtual bool application_didFinishLaunchingWithOptions(UIApplication& application,
                                                           const nlohmann::json& launchOptions) {
        return true;
    }
    virtual void applicationWillResignActive(UIApplication& application) {}
    virtual void applicationDidEnterBackground(UIApplication& application) {}
    virtual void applicationWillEnterForeground(UIApplication& application) {}
    virtual void applicationDidBecomeActive(UIApplication& application) {}
    virtual void applicationWillTerminate(UIApplication& application) {}
    // Another app (or the app itself) opened an address under one of the app's own URL schemes.
    virtual bool application_openURL_sourceApplication_annotation(
        UIApplication& application, const std::shared_ptr<NSURL>& url,
        const std::optional<std::string>& sourceApplication, const Id& annotation) {
        return false;
    }
};

} // namespace zembu
