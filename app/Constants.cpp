/*
 * Supplies app-wide values from three sources. Bundle strings are read once and cached in
 * function-local statics. The screen size is read live from the main screen. Deployment values are
 * looked up from Settings::current() on every call.
 */
#include "app/Constants.h"

#include "app/Settings.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/UIScreen.h"

namespace zembu {

std::string AppVersion() {
    static const std::string value =
        NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleShortVersionString").value_or("");
    return value;
}

std::string AccountKey() {
    return "AccountKey";
}

std::string AppID() {
    return "Zembu";
}

std::string AppName() {
    static const std::string value =
        NSBundle::mainBundle().objectForInfoDictionaryKey("CFBundleDisplayName").value_or("");
    return value;
}

CGSize ScreenSize() {
    return UIScreen::mainScreen().bounds().size;
}

CGFloat ScreenWidth() {
    return ScreenSize().width;
}

CGFloat ScreenHeight() {
    return ScreenSize().height;
}

std::string ServerBaseURL() {
    return Settings::current()->serverBaseURL;
}

std::string IpaynowAppID() {
    return Settings::current()->ipaynowAppID;
}

std::string IpaynowScheme() {
    // The scheme is built on each call from the current app id, so it follows any change to the
    // settings.
    return "iPaynow" + IpaynowAppID();
}

std::string AESKey() {
    return Settings::current()->aesKey;
}

std::string AESIV() {
    return Settings::current()->aesIV;
}

std::string AnalyticsAppKey() {
    return Settings::current()->analyticsAppKey;
}

std::string BmobAppKey() {
    return Settings::current()->bmobAppKey;
}

std::string BeeCloudAppID() {
    return Settings::current()->beeCloudAppID;
}

std::string BeeCloudAppSecret() {
    return Settings::current()->beeCloudAppSecret;
}

std::string AvatarBaseURL() {
    return Settings::current()->avatarBaseURL;
}

} // namespace zembu
