/*
 * Builds the app's root tab controller: each of the three screens is wrapped in its own navigation
 * controller with a tab image and title, and they are installed in the order home, records,
 * settings. The nib and coder initialisers stop the process, so create is the only way to get one.
 */
#include "app/MainTabBarController.h"

#include "app/IndexController.h"
#include "app/ProfileController.h"
#include "app/RecordController.h"
#include "platform/uikit/UINavigationController.h"

namespace zembu {

std::shared_ptr<MainTabBarController> MainTabBarController::create() {
    std::shared_ptr<MainTabBarController> controller(new MainTabBarController);
    // Run before returning, so no caller ever sees the controller without its tabs.
    controller->installTabs();
    return controller;
}

void MainTabBarController::initWithNibName_bundle() {
    fatalUnimplementedInitializer("MainTabBarController", "init(nibName:bundle:)");
}

void MainTabBarController::initWithCoder() {
    fatalInitCoderNotImplemented();
}

void MainTabBarController::installTabs() {
    // The images keep their own colours (rendering mode 1); the bar's selection indicator marks
    // the selected tab. A missing image leaves the tab its title.
    auto tab = [](const std::shared_ptr<UIViewController>& screen, const char* image, const char* title) {
        // The item is taken from the screen before it is wrapped in its navigation controller.
        const auto& item = screen->tabBarItem();
        auto loaded = UIImage::imageNamed(image);
        item->setImage(loaded ? loaded->imageWithRenderingMode(UIImageRenderingMode::AlwaysOriginal) : nullptr);
        item->setTitle(title);
        return std::static_pointer_cast<UIViewController>(UINavigationController::create(screen));
    };
    auto home = tab(IndexController::create(), "tab_home.png", "首页");
    auto records = tab(RecordController::create(), "tab_lists.png", "记录");
    auto settings = tab(ProfileController::create(), "tab_profile.png", "设置");
    // This order fixes the tab indices: 0 home, 1 records, 2 settings.
    setViewControllers({home, records, settings}, true);
}

} // namespace zembu
