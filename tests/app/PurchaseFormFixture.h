#pragma once

#include "Utils/RKEnv.h"
#include "app/CardPurchaseController.h"
#include "app/Settings.h"
#include "platform/clients/Sandbox.h"
#include "platform/clients/progressoverlay/ProgressOverlay.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/simulator/ScreenInspector.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "support/PlatformFixture.h"
#include "support/ServerProcess.h"

#include <gtest/gtest.h>
#include <memory>

namespace zembu::testing {

// The purchase form's surroundings as the app has them once launched: the default screen, a key
// window whose root is a navigation controller, fresh sandbox stand-ins, no online parameters.
// The local app server is started by the tests that need it (`startServer`).
class PurchaseFormFixture : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        Sandbox::reset();
        UIScreen::mainScreen().reset();
        m_previousSettings = Settings::current();
        window = UIWindow::create();
        navigation = UINavigationController::create(UIViewController::create());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
    }

    void TearDown() override {
        RKEnv::sharedInstance()->onlineParams.reset();
        navigation.reset();
        window.reset();
        Settings::setCurrent(*m_previousSettings);
        PlatformFixture::TearDown();
        Sandbox::reset();
    }

    // A form for `cardType`, pushed and laid out as the home tab shows it.
    std::shared_ptr<CardPurchaseController> pushForm(CardType cardType) {
        auto form = CardPurchaseController::create(cardType);
        navigation->pushViewController(form, false);
        window->layoutIfNeeded();
        return form;
    }

    // An online-parameters reply as RKEnv keeps it, and the notification that follows it.
    static void receiveOnlineParams(const nlohmann::json& params) {
        RKEnv::sharedInstance()->onlineParams = JsonValue(params);
        NSNotificationCenter::defaultCenter().post(kOnlineConfigDidFinishedNotification);
    }

    // A tap on the frontmost visible view that shows exactly `text`, as a finger would.
    void tapText(std::string_view text) {
        auto shown = ScreenInspector::frontmostShowing(*window, text);
        ASSERT_TRUE(shown) << "nothing shows " << text;
        window->tap({shown->rect.midX(), shown->rect.midY()});
    }
    bool shows(std::string_view text) const { return ScreenInspector::frontmostShowing(*window, text).has_value(); }

    // The overlays on `view` that can be seen now.
    static std::vector<std::shared_ptr<ProgressOverlay>> visibleOverlays(const UIView& view) {
        std::vector<std::shared_ptr<ProgressOverlay>> overlays;
        for (const auto& subview : view.subviews())
            if (auto overlay = std::dynamic_pointer_cast<ProgressOverlay>(subview);
                overlay && overlay->alpha() >= 0.01)
                overlays.push_back(overlay);
        return overlays;
    }

    // The local app server, with the app's settings pointing at it.
    ServerProcess& startServer() {
        m_server = std::make_unique<ServerProcess>();
        auto settings = *m_previousSettings;
        settings.serverBaseURL = m_server->baseUrl();
        Settings::setCurrent(settings);
        return *m_server;
    }

    // Runs the loop until `done` holds; false after 10 s of real time (a hang, not a wait).
    static bool runUntil(const std::function<bool()>& done) { return loop().runUntil(done, 10.0); }
    // Runs until every answer under way (the server's, the store catalogue's), and what it led to,
    // has been heard.
    void settle() const { EXPECT_TRUE(runUntilRepliesHeard()); }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UINavigationController> navigation;

private:
    std::shared_ptr<const Settings> m_previousSettings;
    std::unique_ptr<ServerProcess> m_server;
};

} // namespace zembu::testing
