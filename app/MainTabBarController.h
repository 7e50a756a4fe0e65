#pragma once

#include "platform/uikit/UITabBarController.h"

#include <memory>
#include <string>

namespace zembu {

// The root of the app's window: three tabs, home, records and settings, each a navigation
// controller around the tab's screen.
class MainTabBarController : public UITabBarController {
public:
    // init(): the three tabs in place, the home tab selected.
    static std::shared_ptr<MainTabBarController> create();
    // The tabs are fixed: the other initialisers stop the process.
    [[noreturn]] static void initWithNibName_bundle();
    [[noreturn]] static void initWithCoder();

    std::string className() const override { return "MainTabBarController"; }

private:
    MainTabBarController() = default;
    void installTabs();
};

} // namespace zembu
