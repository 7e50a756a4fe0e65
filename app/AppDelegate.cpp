/*
 * Starts the app and reacts to its lifecycle. Launch styles the bars, sets up logging, analytics
 * and the payment clients, and creates the payment manager. It then fetches the online parameters,
 * resends queued orders, schedules a reminder and shows the main window. The selector table,
 * chained to the responder's table, routes the lifecycle selectors to these methods. Returning to
 * the foreground resends orders and purchases the server did not take, and opened URLs with the
 * "safepay" host go to the client of the active payment channel.
 */
#include "app/AppDelegate.h"

#include "Utils/Log.h"
#include "Utils/OrderOutbox.h"
#include "Utils/PaymentManager.h"
#include "Utils/RKEnv.h"
#include "Utils/UIColor+Zembu.h"
#include "Utils/UIImage+Zembu.h"
#include "app/Constants.h"
#include "app/MainTabBarController.h"
#include "platform/clients/analytics/AnalyticsClient.h"
#include "platform/clients/analytics/AnalyticsFeedback.h"
#include "platform/clients/beecloud/BeeCloud.h"
#include "platform/clients/bmob/Bmob.h"
#include "platform/clients/ipaynow/IpaynowPlugin.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITabBar.h"
#include "platform/uikit/UITabBarItem.h"
#include "platform/uikit/UIWindow.h"

#include <cmath>

namespace zembu {

namespace {

constexpr double ReminderDelay = 259200; // three days

// The lifecycle selectors take the application as their argument.
SelectorTable::Handler lifecycle(void (UIApplicationDelegate::*handler)(UIApplication&)) {
    // The handler casts the receiver to AppDelegate and calls through the delegate interface; an
    // argument that is not a UIApplication is ignored.
    return [handler](NSObject& receiver, const Id& argument) {
        if (auto application = std::dynamic_pointer_cast<UIApplication>(argument))
            (static_cast<UIApplicationDelegate&>(static_cast<AppDelegate&>(receiver)).*handler)(*application);
    };
}

} // namespace

const SelectorTable& AppDelegate::selectorTable() const {
    static const SelectorTable table(
        &UIResponder::selectorTable(),
        {
            {"application:didFinishLaunchingWithOptions:",
             [](NSObject& receiver, const Id& argument) {
                 // The selector carries no launch options, so the method receives null options.
                 if (auto application = std::dynamic_pointer_cast<UIApplication>(argument))
                     static_cast<AppDelegate&>(receiver).application_didFinishLaunchingWithOptions(*application,
                                                                                                   nullptr);
             }},
            {"applicationWillResignActive:", lifecycle(&UIApplicationDelegate::applicationWillResignActive)},
            {"applicationDidEnterBackground:", lifecycle(&UIApplicationDelegate::applicationDidEnterBackground)},
            {"applicationWillEnterForeground:", lifecycle(&UIApplicationDelegate::applicationWillEnterForeground)},
            {"applicationDidBecomeActive:", lifecycle(&UIApplicationDelegate::applicationDidBecomeActive)},
            {"applicationWillTerminate:", lifecycle(&UIApplicationDelegate::applicationWillTerminate)},
        });
    return table;
}

std::vector<std::string> AppDelegate::urlSchemes() {
    // The app's own scheme and the Ipaynow return scheme.
    return {"zembu", IpaynowScheme()};
}

bool AppDelegate::application_didFinishLaunchingWithOptions(UIApplication& application, const nlohmann::json&) {
    application.setStatusBarHidden(false);
    styleBars();
    setUpLogger();

    AnalyticsClient::startWithAppkey(AnalyticsAppKey());
    AnalyticsClient::setAppVersion(AppVersion());
    AnalyticsClient::updateOnlineConfig();
    AnalyticsFeedback::setAppkey(AnalyticsAppKey());

    Bmob::registerWithAppKey(BmobAppKey());
    BeeCloud::initWithAppID_appSecret_sandbox(BeeCloudAppID(), BeeCloudAppSecret(), BeeCloudMode::Live);
    // The store's observer from now on: purchases an earlier launch left unfinished are posted
    // without waiting for another payment.
    PaymentManager::sharedManager();

    // The reply comes later, through the finished notification; until then RKEnv gives its
    // no-reply answers, such as Apple as the only payment.
    RKEnv::sharedInstance()->updateOnlineParams();
    OrderOutbox::shared()->resend();

    application.registerUserNotificationSettings(UIUserNotificationSettings::settingsForTypes(
        UIUserNotificationTypeBadge | UIUserNotificationTypeSound | UIUserNotificationTypeAlert));
    log.debug("");

    // The badge is cleared before scheduling, so the reminder's badge works out to 0 + 1 = 1.
    application.setApplicationIconBadgeNumber(0);
    // Cancelling first leaves only the reminder scheduled next.
    application.cancelAllLocalNotifications();
    scheduleReminder(application);

    showMainWindow();
    return true;
}

void AppDelegate::scheduleReminder(UIApplication& application) {
    auto reminder = UILocalNotification::create();
    // Each launch cancels and schedules again, so the reminder fires ReminderDelay seconds after
    // the most recent launch.
    reminder->fireDate = RunLoop::main().now() + ReminderDelay;
    reminder->alertBody = "快来获取更多的名片赞吧~";
    reminder->applicationIconBadgeNumber = application.applicationIconBadgeNumber() + 1;
    reminder->userInfo = {{"key", "local"}};
    application.scheduleLocalNotification(reminder);
}

void AppDelegate::applicationWillEnterForeground(UIApplication& application) {
    log.debug("");
    application.setApplicationIconBadgeNumber(0);
    IpaynowPlugin::willEnterForeground();
    // Orders the server did not take: the server may be back. At launch the store delivers its
    // unfinished transactions by itself.
    OrderOutbox::shared()->resend();
    PaymentManager::sharedManager()->postPurchasesNotTaken();
}

bool AppDelegate::application_openURL_sourceApplication_annotation(
    UIApplication& application, const std::shared_ptr<NSURL>& url,
    const std::optional<std::string>& sourceApplication, const Id& annotation) {
    // Anything other than a "safepay" callback is still reported as handled.
    if (!url || url->host() != "safepay")
        return true;
    log.debug("支付宝支付回调");
    auto env = RKEnv::sharedInstance();
    // Only the Alipay and IPaynow channels take the callback; with Bmob active it is only logged.
    if (env->activePaymentType() == PaymentType::Alipay)
        BeeCloud::handleOpenUrl(url);
    else if (env->activePaymentType() == PaymentType::IPaynow)
        IpaynowPlugin::application_openURL_sourceApplication_annotation(application, url, sourceApplication,
                                                                        annotation);
    return true;
}

void AppDelegate::styleBars() {
    auto& navigationBar = UINavigationBar::appearance();
    // At zero alpha the bar's tint is fully transparent; the text is a valid hex colour, so the
    // dereference always has a value.
    navigationBar.setBarTintColor(*UIColorFromHexString("#29262d", 0));
    navigationBar.setTintColor(UIColor::whiteColor());
    navigationBar.setShadowImage(std::make_shared<UIImage>());
    navigationBar.setTitleTextAttributes({UIFont::fontWithName("Avenir-Book", 18), UIColor::whiteColor()});

    UITabBarItem::appearance().setTitleTextAttributes({UIFont::systemFontOfSize(12), UIColorFromHex(0xa0a0a0)},
                                                      UIControlState::Normal);

    auto& tabBar = UITabBar::appearance();
    tabBar.setBarTintColor(UIColor(1, 1, 1, 0.1));
    tabBar.setBackgroundImage(std::make_shared<UIImage>());
    tabBar.setTranslucent(true);
    tabBar.setBackgroundImage(UIImage::imageNamed("tab_background.png"));
    // A third of the screen's width, worked out in single precision and rounded up.
    float indicatorWidth = std::ceil(float(ScreenWidth()) / 3.0f);
    // On a 375-point screen the indicator is 125 points wide; on 320 it is 107 (106.67 rounded
    // up). Its height is 49.
    tabBar.setSelectionIndicatorImage(
        imageWithColor(*UIColorFromHexString("#000000", 0.17f), CGRect(0, 0, indicatorWidth, 49)));
}

void AppDelegate::showMainWindow() {
    window = UIWindow::create(UIScreen::mainScreen().bounds());
    // A root factory in m_makeRoot, when set, takes the place of the tab bar controller.
    window->setRootViewController(m_makeRoot ? m_makeRoot() : MainTabBarController::create());
    window->makeKeyAndVisible();
    // The window colour is given at full alpha, unlike the navigation bar's transparent tint.
    window->setBackgroundColor(UIColorFromHexString("#29262d", 1.0f));
}

} // namespace zembu
