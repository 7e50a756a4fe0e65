/*
 * Checks application launch. Launching by delegate class name creates the registered delegate,
 * whose launch handler builds a window with a recording root controller. The root's load and
 * appearance events fall between the launch handler's own entry and becoming active.
 * UIApplicationMain does the same and then runs the main loop until the delegate's posted task
 * stops it, returning 0; it returns 1 for unknown or missing class names. The last test shows that
 * a root controller's view loads on assignment but appears only once the window is shown, and how
 * replacing the root interleaves the two controllers' events.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIWindow.h"
#include "support/ViewFixture.h"
#include "RecordingViewController.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

using testing::RecordingViewController;

// Declared at file level so that the delegate, which the application creates by name, can write
// into it; SetUp clears it.
std::vector<std::string> launchEvents;

// Makes its window at launch, as an app delegate does, and stops the run loop on the next turn.
class WindowMakingDelegate : public UIResponder, public UIApplicationDelegate {
public:
    bool application_didFinishLaunchingWithOptions(UIApplication&, const nlohmann::json&) override {
        launchEvents.push_back("didFinishLaunching");
        window = UIWindow::create();
        window->setRootViewController(RecordingViewController::create("Root", launchEvents));
        window->makeKeyAndVisible();
        // Posted rather than run at once, so it marks the first loop turn after launch and ends
        // UIApplicationMain's loop.
        RunLoop::main().post([] {
            launchEvents.push_back("first turn");
            RunLoop::main().stop();
        });
        return true;
    }
    void applicationDidBecomeActive(UIApplication&) override { launchEvents.push_back("didBecomeActive"); }

    std::shared_ptr<UIWindow> window;
};

class UIApplicationMainTest : public testing::ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        launchEvents.clear();
        // Maps the name to this class so that launch and UIApplicationMain can create it.
        UIApplication::registerDelegateClass<WindowMakingDelegate>("WindowMakingDelegate");
    }
};

TEST_F(UIApplicationMainTest, LaunchMakesTheNamedDelegateAndReturnsAfterTheLaunchHandler) {
    auto app = UIApplication::launch("WindowMakingDelegate");
    ASSERT_TRUE(app);
    EXPECT_EQ(launchEvents, (std::vector<std::string>{"didFinishLaunching", "Root.viewDidLoad", "Root.viewWillAppear",
                                                      "Root.viewDidAppear", "didBecomeActive"}));
    auto delegate = std::dynamic_pointer_cast<WindowMakingDelegate>(app->delegate());
    ASSERT_TRUE(delegate);
    EXPECT_EQ(app->keyWindow(), delegate->window);
    auto windows = app->windows();
    EXPECT_NE(std::find(windows.begin(), windows.end(), delegate->window), windows.end());
    EXPECT_EQ(UIApplication::launch("WindowMakingDelegate"), nullptr) << "one launch per process";
}

TEST_F(UIApplicationMainTest, UIApplicationMainRunsTheLoopUntilItStops) {
    char name[] = "zembu";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(UIApplicationMain(1, argv, std::nullopt, "WindowMakingDelegate"), 0);
    EXPECT_EQ(launchEvents.back(), "first turn");
}

TEST_F(UIApplicationMainTest, UIApplicationMainRefusesClassesItDoesNotKnow) {
    char name[] = "zembu";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(UIApplicationMain(1, argv, std::nullopt, "NoSuchDelegate"), 1);
    EXPECT_EQ(UIApplicationMain(1, argv, "NoSuchApplication", "WindowMakingDelegate"), 1);
    EXPECT_EQ(UIApplicationMain(1, argv, std::nullopt, std::nullopt), 1);
    // None of the failing calls may have run any delegate code.
    EXPECT_TRUE(launchEvents.empty());
}

TEST_F(UIApplicationMainTest, TheRootViewFillsTheWindowAndAppearsOnceTheWindowIsShown) {
    std::vector<std::string> events;
    auto hidden = UIWindow::create({0, 0, 320, 568});
    auto first = RecordingViewController::create("First", events);
    hidden->setRootViewController(first);
    // Assigning the root loads its view and sizes it to the window's bounds at once, before the
    // window is shown.
    testing::expectFrame(*first->view(), {0, 0, 320, 568});
    EXPECT_EQ(events, std::vector<std::string>{"First.viewDidLoad"}) << "not in view before the window is shown";

    hidden->makeKeyAndVisible();
    auto second = RecordingViewController::create("Second", events);
    hidden->setRootViewController(second);
    // Replacement order: the new view loads, the old controller's will-disappear comes before the
    // new one's will-appear, and the old one's did-disappear comes before the new one's
    // did-appear.
    EXPECT_EQ(events, (std::vector<std::string>{"First.viewDidLoad", "First.viewWillAppear", "First.viewDidAppear",
                                                "Second.viewDidLoad", "First.viewWillDisappear",
                                                "Second.viewWillAppear", "First.viewDidDisappear",
                                                "Second.viewDidAppear"}));
    EXPECT_EQ(first->view()->superview(), nullptr);
    EXPECT_EQ(hidden->subviews().front(), second->view());
    // The responder chain runs from the view to its controller, then to the window.
    EXPECT_EQ(second->view()->nextResponder(), second);
    EXPECT_EQ(second->nextResponder(), hidden);
}

} // namespace
} // namespace zembu
