/*
 * Tests three things about the application object: what it stores between launches, how it hands
 * URLs to its delegate, and the order of its lifecycle callbacks. A recording delegate and a
 * notification recorder append names to one shared list. That lets the lifecycle test check
 * delegate callbacks and posted notifications in a single interleaved order. relaunch() points the
 * data directory at the same folder and asks for the shared application again. This yields a new
 * instance that reads the stored file afresh, which is how the persistence and damaged-file tests
 * imitate a new process.
 */
#include "platform/uikit/UIApplication.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSURL.h"
#include "support/PlatformFixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace zembu {
namespace {

// Writes each delegate callback's name to calls in the order the callbacks arrive; URL opens go to
// opened and sources instead.
class RecordingDelegate : public UIApplicationDelegate {
public:
    bool application_didFinishLaunchingWithOptions(UIApplication&, const nlohmann::json&) override {
        calls.push_back("didFinishLaunching");
        return true;
    }
    void applicationWillResignActive(UIApplication&) override { calls.push_back("willResignActive"); }
    void applicationDidEnterBackground(UIApplication&) override { calls.push_back("didEnterBackground"); }
    void applicationWillEnterForeground(UIApplication&) override { calls.push_back("willEnterForeground"); }
    void applicationDidBecomeActive(UIApplication&) override { calls.push_back("didBecomeActive"); }
    void applicationWillTerminate(UIApplication&) override { calls.push_back("willTerminate"); }
    bool application_openURL_sourceApplication_annotation(UIApplication&, const std::shared_ptr<NSURL>& url,
                                                          const std::optional<std::string>& source,
                                                          const Id&) override {
        opened.push_back(url->absoluteString());
        // Pushes nullopt when the caller gave no source application, so sources lines up index for
        // index with opened.
        sources.push_back(source);
        return true;
    }

    std::vector<std::string> calls;
    std::vector<std::string> opened;
    std::vector<std::optional<std::string>> sources;
};

// Adds the name of each notification it hears to a list of calls.
class NotificationRecorder : public NSObject {
public:
    // Holds a reference, not a copy, so the vector must outlive the recorder. In the lifecycle
    // test it is the delegate's calls list, so notifications land between delegate calls.
    explicit NotificationRecorder(std::vector<std::string>& calls) : m_calls(calls) {}
    const SelectorTable& selectorTable() const override {
        // Built once and chained to NSObject's table, so lookups for other selectors fall through
        // to the base; maps "heard:" to heard.
        static const SelectorTable table(&NSObject::selectorTable(),
                                         {{"heard:", SelectorTable::method(&NotificationRecorder::heard)}});
        return table;
    }
    void heard(const std::shared_ptr<NSNotification>& notification) { m_calls.push_back(notification->name); }

private:
    std::vector<std::string>& m_calls;
};

class UIApplicationTest : public testing::PlatformFixture {
protected:
    // What a new process of the app finds: the same data directory, read afresh.
    std::shared_ptr<UIApplication> relaunch() {
        DataDirectory::set(dataFolder());
        return UIApplication::sharedApplication();
    }
};

TEST_F(UIApplicationTest, BadgeAndPendingRemindersSurviveANewProcess) {
    auto app = UIApplication::sharedApplication();
    app->setApplicationIconBadgeNumber(3);
    auto reminder = UILocalNotification::create();
    reminder->fireDate = StartTime + 259200;
    reminder->alertBody = "快来获取更多的名片赞吧~";
    reminder->applicationIconBadgeNumber = 1;
    reminder->userInfo = {{"key", "local"}};
    app->scheduleLocalNotification(reminder);
    // Changed after scheduling. The relaunched app must still show the original text, so
    // scheduling keeps the reminder as it was at that moment.
    reminder->alertBody = "changed after scheduling";

    auto next = relaunch();
    // A different object proves the values below came from storage, not from the old instance's
    // memory.
    ASSERT_NE(next, app);
    EXPECT_EQ(next->applicationIconBadgeNumber(), 3);
    auto pending = next->scheduledLocalNotifications();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0]->fireDate, StartTime + 259200);
    EXPECT_EQ(pending[0]->alertBody, "快来获取更多的名片赞吧~");
    EXPECT_EQ(pending[0]->applicationIconBadgeNumber, 1);
    EXPECT_EQ(pending[0]->userInfo, nlohmann::json({{"key", "local"}}));

    // Cancelling and zeroing must be written out too, or the third instance would still find the
    // reminder and a badge of 3.
    next->cancelAllLocalNotifications();
    next->setApplicationIconBadgeNumber(0);
    auto third = relaunch();
    EXPECT_TRUE(third->scheduledLocalNotifications().empty());
    EXPECT_EQ(third->applicationIconBadgeNumber(), 0);
}

TEST_F(UIApplicationTest, ADamagedFileIsSetAsideAndTheAppStartsEmpty) {
    { std::ofstream(dataFolder() / "application.json") << "{\"applicationIconBadgeNumber\": 4,"; }
    auto app = relaunch();
    EXPECT_EQ(app->applicationIconBadgeNumber(), 0);
    EXPECT_TRUE(app->scheduledLocalNotifications().empty());
    // The damaged file is moved out of the way, so the next launch does not trip over it again.
    EXPECT_FALSE(std::filesystem::exists(dataFolder() / "application.json"));

    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(dataFolder()))
        if (entry.path().filename().string().starts_with("application.json.damaged-"))
            aside.push_back(entry.path());
    ASSERT_EQ(aside.size(), 1u) << "set aside, not deleted";
    std::ifstream kept(aside.front());
    // The set-aside copy keeps the exact bytes that failed to parse.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{\"applicationIconBadgeNumber\": 4,");
}

TEST_F(UIApplicationTest, AnAddressUnderAnOwnSchemeReachesTheDelegateOnALaterTurn) {
    auto app = UIApplication::sharedApplication();
    auto delegate = std::make_shared<RecordingDelegate>();
    app->setDelegate(delegate);
    // The second open below uses the second scheme's letters in upper case, so scheme matching
    // ignores case.
    app->setURLSchemes({"zembu", "iPaynow1450000000000001"});

    EXPECT_TRUE(app->openURL(NSURL::URLWithString("zembu://safepay/?resultStatus=9000"), "sandbox.payapp"));
    EXPECT_TRUE(app->openURL(NSURL::URLWithString("IPAYNOW1450000000000001://safepay")));
    // An http URL is accepted but never reaches the delegate; only registered schemes are handed
    // over.
    EXPECT_TRUE(app->openURL(NSURL::URLWithString("http://127.0.0.1:8080/store")));
    // An unregistered scheme is refused.
    EXPECT_FALSE(app->openURL(NSURL::URLWithString("otherapp://pay")));
    EXPECT_TRUE(delegate->opened.empty()) << "handed over inside openURL";

    // Running the loop delivers the queued hand-offs, in the order openURL was called.
    loop().drain();
    EXPECT_EQ(delegate->opened, (std::vector<std::string>{"zembu://safepay/?resultStatus=9000",
                                                          "IPAYNOW1450000000000001://safepay"}));
    EXPECT_EQ(delegate->sources, (std::vector<std::optional<std::string>>{"sandbox.payapp", std::nullopt}));
    // All four attempts are logged, including the refused one.
    EXPECT_EQ(app->openedURLs().size(), 4u);
}

TEST_F(UIApplicationTest, LifecycleCallsComeInThePlatformsOrder) {
    auto app = UIApplication::sharedApplication();
    auto delegate = std::make_shared<RecordingDelegate>();
    app->setDelegate(delegate);
    auto recorder = std::make_shared<NotificationRecorder>(delegate->calls);
    auto& center = NSNotificationCenter::defaultCenter();
    center.addObserver(recorder, "heard:", UIApplicationDidFinishLaunchingNotification, app);
    center.addObserver(recorder, "heard:", UIApplicationWillEnterForegroundNotification, app);

    app->enterForeground(); // not launched yet: nothing
    // Launching also makes the app active, which is where the first didBecomeActive in the
    // expected list comes from.
    EXPECT_TRUE(app->finishLaunching());
    app->enterForeground(); // already active: nothing
    // Leaving the active state passes through willResignActive before didEnterBackground.
    app->enterBackground();
    EXPECT_EQ(app->applicationState(), UIApplicationState::Background);
    app->enterForeground();
    app->terminate();
    // Each notification follows the delegate call of the same step, and terminating from the
    // active state adds only willTerminate.
    EXPECT_EQ(delegate->calls,
              (std::vector<std::string>{"didFinishLaunching", UIApplicationDidFinishLaunchingNotification,
                                        "didBecomeActive", "willResignActive", "didEnterBackground",
                                        "willEnterForeground", UIApplicationWillEnterForegroundNotification,
                                        "didBecomeActive", "willTerminate"}));
}

} // namespace
} // namespace zembu
