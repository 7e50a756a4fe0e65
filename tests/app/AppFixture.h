#pragma once

#include "Utils/RKEnv.h"
#include "app/AppDelegate.h"
#include "app/MainTabBarController.h"
#include "platform/clients/Sandbox.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/simulator/ScreenInspector.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UITabBarItem.h"
#include "platform/uikit/UIWindow.h"
#include "support/AppServerFixture.h"

#include <gtest/gtest.h>

namespace zembu::testing {

// The whole app launched in this process, against a loopback test server (every reply "{}"
// unless a test says otherwise), on a screen of the test's choice and a virtual clock.
class AppFixture : public AppServerFixture {
protected:
    void SetUp() override {
        AppServerFixture::SetUp();
        Sandbox::reset();
        resetShared();
    }
    void TearDown() override {
        delegate.reset();
        resetShared();
        Sandbox::reset();
        AppServerFixture::TearDown();
    }

    // A new launch of the app on this data directory; the launch's own turn of the run loop done.
    void launch(UIScreen::Mode screen = UIScreen::DefaultMode) {
        UIScreen::mainScreen().setMode(screen);
        DataDirectory::set(dataFolder());
        delegate = AppDelegate::create();
        auto application = UIApplication::sharedApplication();
        application->setURLSchemes(AppDelegate::urlSchemes());
        application->setDelegate(delegate);
        ASSERT_TRUE(application->finishLaunching());
        settle();
    }

    // Runs what is ready and lays the window out, as the end of a run-loop turn does.
    void settle() {
        loop().drain();
        window().layoutIfNeeded();
    }

    UIWindow& window() const { return *delegate->window; }
    MainTabBarController& tabs() const {
        return static_cast<MainTabBarController&>(*delegate->window->rootViewController());
    }
    std::shared_ptr<UINavigationController> tab(std::size_t index) const {
        return std::static_pointer_cast<UINavigationController>(tabs().viewControllers().at(index));
    }
    template <class Screen> std::shared_ptr<Screen> topScreen(std::size_t tabIndex) const {
        return std::dynamic_pointer_cast<Screen>(tab(tabIndex)->topViewController());
    }

    // A tap on the frontmost visible view that shows exactly `text`, as a person would tap it.
    void tapText(const std::string& text) {
        auto shown = ScreenInspector::frontmostShowing(window(), text);
        ASSERT_TRUE(shown) << "no visible view shows \"" << text << "\"";
        window().tap({shown->rect.midX(), shown->rect.midY()});
        settle();
    }
    bool showsText(const std::string& text) const {
        return ScreenInspector::frontmostShowing(window(), text).has_value();
    }
    // A finger dragged from `from` by `translation`, in ten moves.
    void swipe(CGPoint from, CGPoint translation) {
        window().touchDown(from);
        for (int step = 1; step <= 10; ++step)
            window().touchMove({from.x + translation.x * step / 10, from.y + translation.y * step / 10});
        window().touchUp({from.x + translation.x, from.y + translation.y});
        settle();
    }

    static void setOnlineParams(const nlohmann::json& params) {
        RKEnv::sharedInstance()->onlineParams = JsonValue(params);
        NSNotificationCenter::defaultCenter().post(kOnlineConfigDidFinishedNotification);
    }

    std::shared_ptr<AppDelegate> delegate;

private:
    static void resetShared() {
        RKEnv::sharedInstance()->onlineParams.reset();
        UIScreen::mainScreen().reset();
        UINavigationBar::appearance().reset();
        UITabBar::appearance().reset();
        UITabBarItem::appearance().reset();
    }
};

// A view's frame in window points.
inline CGRect windowFrame(const UIView& view) {
    return view.convertRect(view.bounds(), nullptr);
}

} // namespace zembu::testing
