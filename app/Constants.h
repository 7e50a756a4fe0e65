#pragma once

#include "platform/graphics/Geometry.h"

#include <string>

namespace zembu {

// The app-wide constants. Those from the bundle are read once; those from the deployment's
// settings follow the current settings (Settings::current), which the app sets once at start-up.

std::string AppVersion(); // the bundle's "CFBundleShortVersionString"
std::string AccountKey(); // the standard-defaults key of the second home screen's account
std::string AppID();      // the "App-ID" request header
std::string AppName();    // the bundle's display name

// The main screen's size in points, read on every call (tests and `--screen` set the screen).
CGSize ScreenSize();
CGFloat ScreenWidth();
CGFloat ScreenHeight();

std::string ServerBaseURL(); // the app server, with no trailing slash
std::string IpaynowAppID();  // 16 digits
std::string IpaynowScheme(); // "iPaynow" followed by IpaynowAppID: the URL scheme of returns
std::string AESKey();        // secret: never logged
std::string AESIV();         // secret: never logged
std::string AnalyticsAppKey();
std::string BmobAppKey();
std::string BeeCloudAppID();
std::string BeeCloudAppSecret(); // secret: never logged
std::string AvatarBaseURL();     // the QQ avatar service, with no trailing slash

} // namespace zembu
