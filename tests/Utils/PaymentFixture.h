#pragma once

#include "Utils/PaymentManager.h"
#include "Utils/RKEnv.h"
#include "app/Constants.h"
#include "app/Settings.h"
#include "platform/clients/PaymentApp.h"
#include "platform/clients/Sandbox.h"
#include "platform/clients/beecloud/BeeCloud.h"
#include "platform/clients/bmob/Bmob.h"
#include "platform/clients/ipaynow/IpaynowPlugin.h"
#include "platform/clients/progressoverlay/ProgressOverlay.h"
#include "platform/foundation/DataDirectory.h"
#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "support/PlatformFixture.h"
#include "support/ServerProcess.h"

#include <fstream>
#include <memory>
#include <unicode/timezone.h>

namespace zembu::testing {

// Plays the app delegate's part when a payment app returns: a "safepay" address goes, by the
// online parameters' active channel at that moment, to the BeeCloud client (Alipay), the Ipaynow
// plug-in (Ipaynow), or no one.
class ReturningAppDelegate : public UIApplicationDelegate {
public:
    bool application_openURL_sourceApplication_annotation(UIApplication& application,
                                                          const std::shared_ptr<NSURL>& url,
                                                          const std::optional<std::string>& sourceApplication,
                                                          const Id& annotation) override {
        if (url->host() != "safepay")
            return true;
        auto channel = RKEnv::sharedInstance()->activePaymentType();
        if (channel == PaymentType::Alipay)
            BeeCloud::handleOpenUrl(url);
        else if (channel == PaymentType::IPaynow)
            IpaynowPlugin::application_openURL_sourceApplication_annotation(application, url,
                                                                            sourceApplication, annotation);
        return true;
    }
};

// The app as a payment meets it once launch is over, against the real local app server: the
// settings point at the server, the payment clients are registered, the URL schemes and the
// return routing are in place, and the key window shows a root view controller. Local time is
// China's, so that order numbers are known texts.
class PaymentFixture : public PlatformFixture {
protected:
    static constexpr const char* TimeZone = "Asia/Shanghai";

    void SetUp() override {
        PlatformFixture::SetUp();
        Sandbox::reset();
        m_savedTimeZone.reset(icu::TimeZone::createDefault());
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(TimeZone));
        m_previousSettings = Settings::current();
        pointSettingsAt(*server);
        launch();
    }

    void TearDown() override {
        RKEnv::sharedInstance()->onlineParams.reset();
        window.reset();
        UIScreen::mainScreen().reset();
        Settings::setCurrent(*m_previousSettings);
        icu::TimeZone::adoptDefault(m_savedTimeZone.release());
        PlatformFixture::TearDown();
        Sandbox::reset();
    }

    // What launch has done by the time the user pays; again for a new process.
    void launch() {
        UIScreen::mainScreen().reset();
        auto application = UIApplication::sharedApplication();
        application->setURLSchemes({"zembu", IpaynowScheme()});
        application->setDelegate(std::make_shared<ReturningAppDelegate>());
        Bmob::registerWithAppKey(BmobAppKey());
        BeeCloud::initWithAppID_appSecret_sandbox(BeeCloudAppID(), BeeCloudAppSecret(), BeeCloudMode::Live);
        PaymentManager::sharedManager(); // the store's observer from launch on
        window = UIWindow::create();
        rootViewController = UIViewController::create();
        window->setRootViewController(rootViewController);
        window->makeKeyAndVisible();
    }

    // A new process on the same phone: the same data directory, read afresh.
    void startNewProcess() {
        DataDirectory::set(dataFolder());
        launch();
    }

    void pointSettingsAt(const ServerProcess& appServer) {
        auto settings = *m_previousSettings;
        settings.serverBaseURL = appServer.baseUrl();
        Settings::setCurrent(settings);
    }

    // The online "payments" list.
    static void setOnlinePayments(const nlohmann::json& names) {
        RKEnv::sharedInstance()->onlineParams = JsonValue(nlohmann::json{{"status", 0}, {"payments", names}});
    }

    static void pay(const std::string& account, CardProductId productId, PurchaseType type) {
        PaymentManager::sharedManager()->pay(account, productId, type, [](const auto&, const auto&) {});
    }

    // Runs the loop until `done` holds; false after 10 s of real time (a hang, not a wait).
    static bool runUntil(const std::function<bool()>& done) { return loop().runUntil(done, 10.0); }
    // Runs until every answer under way (the server's, the store catalogue's), and what it led to,
    // has been heard.
    void settle() const { EXPECT_TRUE(runUntilRepliesHeard()); }

    // What the server received, oldest first; at `path` only when given.
    nlohmann::json received(const std::string& path = {}) const {
        auto all = server->receivedRequests();
        if (path.empty())
            return all;
        auto matching = nlohmann::json::array();
        for (const auto& request : all)
            if (request["path"] == path)
                matching.push_back(request);
        return matching;
    }
    bool receivedCount(std::size_t count, const std::string& path = {}) const {
        return received(path).size() >= count;
    }

    // The overlays on the root view that can be seen now.
    std::vector<std::shared_ptr<ProgressOverlay>> visibleOverlays() const {
        std::vector<std::shared_ptr<ProgressOverlay>> overlays;
        for (const auto& view : rootViewController->view()->subviews())
            if (auto overlay = std::dynamic_pointer_cast<ProgressOverlay>(view);
                overlay && overlay->alpha() >= 0.01)
                overlays.push_back(overlay);
        return overlays;
    }

    // The alerts shown over the key window.
    std::vector<std::shared_ptr<UIAlertView>> shownAlerts() const {
        std::vector<std::shared_ptr<UIAlertView>> alerts;
        for (const auto& view : window->subviews())
            if (auto alert = std::dynamic_pointer_cast<UIAlertView>(view); alert && alert->isVisible())
                alerts.push_back(alert);
        return alerts;
    }

    // Every text shown in `view` and below it, depth first.
    static std::vector<std::string> textsIn(const UIView& view) {
        std::vector<std::string> texts;
        if (view.isHidden() || view.alpha() < 0.01)
            return texts;
        for (const auto& shown : view.shownTexts())
            texts.push_back(shown.text);
        for (const auto& subview : view.subviews()) {
            auto below = textsIn(*subview);
            texts.insert(texts.end(), below.begin(), below.end());
        }
        return texts;
    }

    std::unique_ptr<ServerProcess> server = std::make_unique<ServerProcess>();
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIViewController> rootViewController;

private:
    std::shared_ptr<const Settings> m_previousSettings;
    std::unique_ptr<icu::TimeZone> m_savedTimeZone;
};

} // namespace zembu::testing
