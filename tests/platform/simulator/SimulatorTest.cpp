/*
 * Runs scripts end to end through Simulator on a small test app. TestApp builds a tab bar holding
 * FormScreen and a navigation stack around ListScreen, and writes lifecycle, alert, page and URL
 * events into its events list. SimulatorTest registers the fixture's app under "TestApp", launches
 * it and feeds it a script. The tests then check the returned SimulatorStatus, what went to out
 * and errors, and the events. Time is read from RunLoop::main(), and tests that run more than once
 * call startNewProcess before each later run.
 */
#include "platform/simulator/Simulator.h"

#include "platform/clients/progressoverlay/ProgressOverlay.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/net/HttpClient.h"
#include "platform/storekit/SandboxStore.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "support/LoopbackHttpServer.h"
#include "support/SandboxFixture.h"
#include "support/TemporaryFolder.h"

#include <fstream>
#include <sstream>

namespace zembu {
namespace {

// The form tab: a title, an account field, a pay button that shows an alert, a hint button that
// shows a text overlay for 1.5 s, a late button that shows a label 3 s later, and a pager of three
// pages. What happens is written into `events`.
class FormScreen : public UIViewController, public UIAlertViewDelegate, public UIScrollViewDelegate {
public:
    // The constructor is private, so every screen is owned by a shared_ptr, which viewDidLoad and
    // addButton rely on for shared_from_this.
    static std::shared_ptr<FormScreen> create(std::vector<std::string>& events) {
        auto screen = std::shared_ptr<FormScreen>(new FormScreen(events));
        screen->setTitle("表单");
        return screen;
    }
    // Maps the action names given to addTarget onto member functions, chained to
    // UIViewController's table. As a function-local static it is built once and shared by every
    // FormScreen.
    const SelectorTable& selectorTable() const override {
        static const SelectorTable table(&UIViewController::selectorTable(),
                                         {{"pay:", SelectorTable::method(&FormScreen::pay)},
                                          {"hint:", SelectorTable::method(&FormScreen::hint)},
                                          {"late:", SelectorTable::method(&FormScreen::late)}});
        return table;
    }

    void viewDidLoad() override {
        auto root = view();
        root->setBackgroundColor(UIColor::whiteColor());
        auto title = UILabel::create({0, 20, 375, 44});
        title->setText("首页");
        title->setTextAlignment(NSTextAlignment::Center);
        root->addSubview(title);
        field = UITextField::create({20, 100, 335, 40});
        field->setPlaceholder("QQ号");
        field->setKeyboardType(UIKeyboardType::NumberPad);
        root->addSubview(field);
        addButton("支付", 160, "pay:");
        addButton("提示", 220, "hint:");
        addButton("稍后", 280, "late:");
        auto pager = UIScrollView::create({0, 340, 375, 100});
        pager->setPagingEnabled(true);
        // Three 375-point pages side by side; with paging on, a swipe settles on a page boundary.
        pager->setContentSize({3 * 375, 100});
        pager->setDelegate(std::dynamic_pointer_cast<FormScreen>(shared_from_this()));
        for (int page = 0; page < 3; ++page) {
            auto label = UILabel::create({375.0 * page, 0, 375, 100});
            label->setText("第" + std::to_string(page + 1) + "页");
            pager->addSubview(label);
        }
        root->addSubview(pager);
    }
    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override {
        // The offset divided by the page width, counting from 0: an offset of 375 records page 1,
        // while the labels read 1 to 3.
        m_events.push_back("page " + std::to_string(int(scrollView.contentOffset().x / 375)));
    }
    void alertView_clickedButtonAtIndex(UIAlertView&, std::int64_t index) override {
        m_events.push_back("alert " + std::to_string(index));
    }

    std::shared_ptr<UITextField> field;

private:
    explicit FormScreen(std::vector<std::string>& events) : m_events(events) {}

    void addButton(const std::string& title, CGFloat y, const std::string& action) {
        auto button = UIButton::buttonWithType(UIButtonType::System);
        button->setFrame({20, y, 335, 50});
        button->setTitle(title);
        // The screen itself is the target, so each action name has to appear in selectorTable.
        button->addTarget(shared_from_this(), action, UIControlEvents::TouchUpInside);
        view()->addSubview(button);
    }
    void pay() {
        auto self = std::dynamic_pointer_cast<FormScreen>(shared_from_this());
        // The message ends with the field's current text, so a script can check what was typed.
        // The screen, as delegate, records the index of the button pressed.
        UIAlertView::create("支付结果", "支付成功 " + field->text(), self, "关闭")->show();
    }
    void hint() {
        auto overlay = ProgressOverlay::showOn(view(), ProgressOverlayAnimation::Fade);
        overlay->setMode(ProgressOverlayMode::Text);
        overlay->setLabelText("请输入正确的帐号");
        // Hidden after 1.5 s: the text still shows at 1.49 s and is gone at 1.5 s, as the first
        // script checks.
        overlay->hide(ProgressOverlayAnimation::Fade, 1.5);
    }
    void late() {
        // Holds the view only weakly. If the view is gone when the three seconds have passed, the
        // label is made but never added.
        RunLoop::main().schedule(3, [weak = std::weak_ptr<UIView>(view())] {
            auto label = UILabel::create({0, 500, 375, 30});
            label->setText("迟到");
            if (auto root = weak.lock())
                root->addSubview(label);
        });
    }

    // A reference, not a copy, so events land in the list the test reads.
    std::vector<std::string>& m_events;
};

// A screen pushed for one row: the bottom bar steps aside while it is shown.
class DetailScreen : public UIViewController {
public:
    static std::shared_ptr<DetailScreen> create(int row) {
        auto screen = std::shared_ptr<DetailScreen>(new DetailScreen);
        screen->setTitle("详情 " + std::to_string(row));
        // The tab bar hides while this screen is on top of the stack; the list script checks this
        // by the form tab's title going away.
        screen->setHidesBottomBarWhenPushed(true);
        screen->m_row = row;
        return screen;
    }
    void viewDidLoad() override {
        view()->setBackgroundColor(UIColor::whiteColor());
        auto label = UILabel::create({0, 100, 375, 40});
        label->setText("第" + std::to_string(m_row) + "行的详情");
        view()->addSubview(label);
    }

private:
    DetailScreen() = default;
    int m_row = 0;
};

// The list tab: 100 rows; a tap on one pushes its detail.
class ListScreen : public UIViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    static std::shared_ptr<ListScreen> create() {
        auto screen = std::shared_ptr<ListScreen>(new ListScreen);
        screen->setTitle("列表");
        return screen;
    }
    // The table is the whole view, sized to the screen, and this screen is both its data source
    // and its delegate.
    void loadView() override {
        auto table = UITableView::create(UIScreen::mainScreen().bounds());
        auto self = std::dynamic_pointer_cast<ListScreen>(shared_from_this());
        table->setDataSource(self);
        table->setDelegate(self);
        setView(table);
    }
    int tableView_numberOfRowsInSection(UITableView&, int) override { return 100; }
    std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView& table, const NSIndexPath& path) override {
        // Cells are reused under the "Row" identifier, and a new one is made only when none is
        // free. Titles count rows from 1.
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell)
            cell = UITableViewCell::create(UITableViewCellStyle::Default, "Row");
        cell->textLabel()->setText("第" + std::to_string(path.row() + 1) + "行");
        return cell;
    }
    void tableView_didSelectRowAtIndexPath(UITableView& table, const NSIndexPath& path) override {
        table.deselectRowAtIndexPath(path, true);
        // Row index 19, shown as row 20, opens detail 20, matching the text the script taps.
        navigationController()->pushViewController(DetailScreen::create(path.row() + 1), true);
    }

private:
    ListScreen() = default;
};

// The app: a tab bar with the form and the list, each in a navigation stack.
class TestApp : public UIApplicationDelegate {
public:
    bool application_didFinishLaunchingWithOptions(UIApplication& application, const nlohmann::json&) override {
        events.push_back("launch");
        // Only this scheme is accepted, so open-url with it reaches
        // application_openURL_sourceApplication_annotation and any other scheme fails.
        application.setURLSchemes({"zembu"});
        form = FormScreen::create(events);
        tabs = UITabBarController::create();
        tabs->setViewControllers({form, UINavigationController::create(ListScreen::create())}, false);
        window = UIWindow::create();
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        return true;
    }
    void applicationDidEnterBackground(UIApplication&) override { events.push_back("background"); }
    void applicationWillEnterForeground(UIApplication&) override { events.push_back("foreground"); }
    void applicationWillTerminate(UIApplication&) override { events.push_back("terminate"); }
    bool application_openURL_sourceApplication_annotation(UIApplication&, const std::shared_ptr<NSURL>& url,
                                                          const std::optional<std::string>&, const Id&) override {
        events.push_back("open " + url->absoluteString());
        return true;
    }

    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UITabBarController> tabs;
    std::shared_ptr<FormScreen> form;
    std::vector<std::string> events;
};

class SimulatorTest : public testing::SandboxFixture {
protected:
    // Resetting the main screen before and after each test keeps a screen mode set by one test, as
    // main does from its options, from reaching the next.
    void SetUp() override {
        SandboxFixture::SetUp();
        UIScreen::mainScreen().reset();
    }
    void TearDown() override {
        UIScreen::mainScreen().reset();
        SandboxFixture::TearDown();
    }

    // Launches `app` and runs the script on it.
    SimulatorStatus run(const std::string& script) {
        // Both streams are emptied so that each run's output can be compared whole.
        out.str({});
        errors.str({});
        Simulator simulator(out, errors);
        // The factory returns the fixture's app, so the test can read its events after the run.
        UIApplication::registerDelegateClass("TestApp", [this] { return app; });
        EXPECT_TRUE(simulator.launch("TestApp")) << errors.str();
        std::istringstream input(script);
        return simulator.run(input);
    }

    std::shared_ptr<TestApp> app = std::make_shared<TestApp>();
    std::ostringstream out;
    std::ostringstream errors;
};

TEST_F(SimulatorTest, RunsAScriptOfTapsTypingWaitsAndExpectations) {
    testing::TemporaryFolder shots;
    // The "screens" folder is not created here, so the shot command has to make it.
    auto shot = shots.path() / "screens" / "alert.png";
    std::string script = R"(# the alert blocks what is under it
expect-text 首页
tap-text QQ号
type 12345
expect-text 12345
tap-text 支付
expect-text "支付成功 12345"
tap 187 245        # 提示, under the alert
expect-no-text 请输入正确的帐号
shot )" + shot.string() + R"(
tap-text 关闭
expect-no-text 支付结果
clear
expect-text QQ号
tap-text 提示
wait 1.49
expect-text 请输入正确的帐号
wait 0.01
expect-no-text 请输入正确的帐号
tap-text 稍后
wait-text 迟到 2.9
)";
    // The last line fails because the late label appears 3 s after its tap, later than the 2.9 s
    // allowed. Only one alert press is recorded, since the tap at (187, 245), on the hint button,
    // lands on the alert instead.
    EXPECT_EQ(run(script), SimulatorStatus::Failed) << errors.str();
    EXPECT_EQ(errors.str(), "line 21: wait-text: \"迟到\" did not show within 2.9 s\n");
    EXPECT_EQ(app->events, (std::vector<std::string>{"launch", "alert 0", "terminate"}));

    auto image = UIImage::imageWithContentsOfFile(shot);
    ASSERT_TRUE(image) << "the shot is a PNG";
    // The shot is in pixels: 750 x 1334 is the 375 x 667 window at scale 2.
    EXPECT_EQ(image->cgImage()->width(), 750);
    EXPECT_EQ(image->cgImage()->height(), 1334);
}

TEST_F(SimulatorTest, WaitTextLetsVirtualTimePassOnlyUntilTheTextShows) {
    double start = RunLoop::main().now();
    EXPECT_EQ(run("tap-text 稍后\nwait-text 迟到\nexpect-text 迟到\n"), SimulatorStatus::Finished) << errors.str();
    // The label shows at the 3 s mark, so the wait ends there, within 0.06 s, instead of using up
    // its 5 s default.
    EXPECT_NEAR(RunLoop::main().now() - start, 3, 0.06);
}

TEST_F(SimulatorTest, WaitRepliesRunsUntilEveryReplyHasBeenHandledThoseOfRequestsItLedToIncluded) {
    testing::LoopbackHttpServer server;
    server.reply("/slow", testing::CannedReply{.delaySeconds = 0.1});
    auto slow = [&] { return HttpRequest{.url = server.baseURL() + "/slow"}; };
    // The reply to the first request sends the second.
    HttpClient::shared().send(slow(), [this, app = app, slow](HttpResponse) {
        app->events.push_back("reply 1");
        HttpClient::shared().send(slow(), [app](HttpResponse) { app->events.push_back("reply 2"); });
    });
    EXPECT_EQ(run("wait-replies\n"), SimulatorStatus::Finished) << errors.str();
    EXPECT_EQ(app->events, (std::vector<std::string>{"launch", "reply 1", "reply 2", "terminate"}));

    startNewProcess();
    app = std::make_shared<TestApp>();
    HttpClient::shared().send(slow(), [app = app](HttpResponse) { app->events.push_back("reply"); });
    // The 0.02 s limit runs out before the 0.1 s reply, so the run fails and names the one request
    // still under way.
    EXPECT_EQ(run("wait-replies 0.02\n"), SimulatorStatus::Failed);
    EXPECT_EQ(errors.str(), "line 1: wait-replies: 1 request still under way after 0.02 s\n");
    // Lets the pending request finish here instead of during a later test.
    EXPECT_TRUE(RunLoop::main().runUntil([] { return HttpClient::shared().requestsUnderWay() == 0; }, 10.0));
}

TEST_F(SimulatorTest, AStopRequestEndsTheWaitUnderWayAndTheScriptAsQuitDoes) {
    for (const char* waiting : {"wait 60", "wait-text 迟到 60"}) {
        SCOPED_TRACE(waiting);
        startNewProcess();
        app = std::make_shared<TestApp>();
        double start = RunLoop::main().now();
        // The stop request is scheduled at the 1 s mark. The wait ends there and the run finishes
        // as quit would, without reaching the last line.
        RunLoop::main().schedule(1, [] { Simulator::requestStop(); });
        // Never late: the script would fail at its last line if it went on.
        EXPECT_EQ(run(std::string(waiting) + "\nexpect-text 迟到\n"), SimulatorStatus::Finished) << errors.str();
        EXPECT_NEAR(RunLoop::main().now() - start, 1, 0.06);
        EXPECT_EQ(app->events, (std::vector<std::string>{"launch", "terminate"}));
    }
    {
        SCOPED_TRACE("wait-replies 60");
        startNewProcess();
        app = std::make_shared<TestApp>();
        testing::LoopbackHttpServer server;
        server.reply("/slow", testing::CannedReply{.delaySeconds = 0.3});
        // /stop replies 0.05 s in and its completion asks the simulator to stop, before /slow's
        // 0.3 s reply. So the slow completion records nothing during the run.
        server.reply("/stop", testing::CannedReply{.delaySeconds = 0.05}); // once the script runs
        HttpClient::shared().send({.url = server.baseURL() + "/slow"},
                                  [app = app](HttpResponse) { app->events.push_back("slow reply"); });
        HttpClient::shared().send({.url = server.baseURL() + "/stop"}, [](HttpResponse) { Simulator::requestStop(); });
        EXPECT_EQ(run("wait-replies 60\nexpect-text 迟到\n"), SimulatorStatus::Finished) << errors.str();
        EXPECT_EQ(app->events, (std::vector<std::string>{"launch", "terminate"}));
        EXPECT_TRUE(RunLoop::main().runUntil([] { return HttpClient::shared().requestsUnderWay() == 0; }, 10.0));
    }
    startNewProcess();
    // A stop request ends only the run it arrives in; here expect-text fails as usual.
    EXPECT_EQ(run("expect-text 迟到\n"), SimulatorStatus::Failed) << "the next run is not stopped";
}

TEST_F(SimulatorTest, TextsAndDumpShowWhatAPersonSees) {
    EXPECT_EQ(run("tap-text QQ号\ntype 42\ntexts\ndump\n"), SimulatorStatus::Finished) << errors.str();
    std::string printed = out.str();
    std::string texts = printed.substr(0, printed.find("UIWindow"));
    // Only the start of the list is checked: the screen's texts top to bottom, then the keyboard
    // keys, which sit lower, at y 451.
    EXPECT_EQ(texts.rfind("首页\n42\n支付\n提示\n稍后\n第1页\n1\n2\n3\n", 0), 0u) << "keyboard keys last:\n" << texts;
    EXPECT_NE(printed.find("UIWindow (0, 0, 375, 667)\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find(" UITextField (20, 100, 335, 40) \"42\"\n"), std::string::npos) << printed;
    // The keyboard is part of the window's tree, 216 points tall across the bottom of the
    // 667-point screen.
    EXPECT_NE(printed.find("\n  UIKeyboard (0, 451, 375, 216)\n"), std::string::npos) << printed;
}

TEST_F(SimulatorTest, SwipesTurnThePagesOfAScrollView) {
    EXPECT_EQ(run("expect-text 第1页\nswipe 300 390 -200 0\nexpect-text 第2页\nexpect-no-text 第1页\n"
                  "swipe 300 390 -200 0\nswipe 300 390 -200 0\nexpect-text 第3页\nswipe 50 390 200 10\n"
                  "expect-text 第2页\n"),
              SimulatorStatus::Finished)
        << errors.str();
    // Pages are recorded as indexes from 0. The third leftward swipe is already on the last page
    // and records 2 again. The rightward swipe goes back to index 1, whose label reads page 2.
    EXPECT_EQ(app->events, (std::vector<std::string>{"launch", "page 1", "page 2", "page 2", "page 1", "terminate"}));
}

TEST_F(SimulatorTest, ATabBarWithAListAndAPushedScreen) {
    testing::TemporaryFolder shots;
    auto shot = shots.path() / "detail.png";
    // Row 20 is awaited after the swipe rather than expected at once, giving the scroll time to
    // bring it into view.
    std::string script = R"(tap-text 列表
expect-text 第1行
expect-no-text 第20行
swipe 187 600 0 -400   # the list moves up
wait-text 第20行
tap-text 第20行
expect-text "详情 20"
expect-text 第20行的详情
expect-no-text 表单    # the tab bar steps aside for the pushed screen
shot )" + shot.string() + R"(
tap-text 列表          # the back button reads the previous screen's title
expect-no-text 第20行的详情
expect-text 第20行
tap-text 表单
expect-text 首页
tap-text 列表
expect-text 第20行     # the list kept its place
quit
)";
    EXPECT_EQ(run(script), SimulatorStatus::Finished) << errors.str();

    auto image = UIImage::imageWithContentsOfFile(shot);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->cgImage()->width(), 750);
    EXPECT_EQ(image->cgImage()->height(), 1334);
}

TEST_F(SimulatorTest, LifecycleAddressesAndSteeringReachTheAppAndItsStandIns) {
    // quit ends the script, so the tap on the pay button after it never runs and the run still
    // counts as finished.
    EXPECT_EQ(run("background\nforeground\nopen-url zembu://safepay/?resultStatus=9000\nstore can-pay off\nquit\n"
                  "tap-text 支付\n"),
              SimulatorStatus::Finished)
        << errors.str();
    EXPECT_EQ(app->events, (std::vector<std::string>{"launch", "background", "foreground",
                                                     "open zembu://safepay/?resultStatus=9000", "terminate"}));
    // The store can-pay off line reached SandboxStore, which now refuses payments.
    EXPECT_EQ(SandboxStore::payments(), StorePayments::Refused);
}

TEST_F(SimulatorTest, MainRunsAScriptFileOnTheScreenOfItsOptions) {
    testing::TemporaryFolder folder;
    SimulatorOptions options;
    options.script = folder.path() / "script.txt";
    options.screen = {{320, 568}, 2};
    auto shot = folder.path() / "home.png";
    { std::ofstream(*options.script) << "expect-text 首页\nshot " << shot.string() << "\n"; }
    UIApplication::registerDelegateClass("TestApp", [this] { return app; });

    EXPECT_EQ(Simulator::main(options, "TestApp"), 0);
    EXPECT_EQ(app->events.back(), "terminate");
    auto image = UIImage::imageWithContentsOfFile(shot);
    ASSERT_TRUE(image);
    // The shot follows the options' screen: 320 x 568 at scale 2 gives 640 x 1136 pixels.
    EXPECT_EQ(image->cgImage()->width(), 640);
    EXPECT_EQ(image->cgImage()->height(), 1136);

    startNewProcess();
    // Exit code 1 when the delegate class is not registered, 2 when the script file is missing.
    EXPECT_EQ(Simulator::main(options, "NoSuchDelegate"), 1);
    options.script = folder.path() / "missing.txt";
    EXPECT_EQ(Simulator::main(options, "TestApp"), 2);
}

TEST_F(SimulatorTest, StopsAtTheFirstProblemNamingItsLine) {
    struct Case {
        std::string script;
        SimulatorStatus status;
        std::string message;
    };
    // The expect-text failure lists the visible texts top to bottom, with the two tab titles last.
    // The Unreadable rows name a later line even though the lines before it are valid commands.
    const Case cases[] = {
        {"expect-text 首页\n\nexpect-text 没有\ntap-text 支付\n", SimulatorStatus::Failed,
         "line 3: expect-text: \"没有\" is not visible; visible: 首页 | QQ号 | 支付 | 提示 | 稍后 | 第1页 | 表单 | 列表\n"},
        {"expect-no-text 首页\n", SimulatorStatus::Failed, "line 1: expect-no-text: \"首页\" is visible\n"},
        {"tap-text 没有\n", SimulatorStatus::Failed, "line 1: tap-text: no visible view shows \"没有\"\n"},
        {"# typing needs a field\ntype 1\n", SimulatorStatus::Failed,
         "line 2: type: nothing takes typed text: no text field is first responder\n"},
        {"tap 400 10\n", SimulatorStatus::Failed, "line 1: tap: (400, 10) is outside the window (0, 0, 375, 667)\n"},
        {"open-url other://x\n", SimulatorStatus::Failed, "line 1: open-url: nothing opens other://x\n"},
        {"analytics-config\n", SimulatorStatus::Failed,
         "line 1: steering: analytics-config: the analytics client has not been started\n"},
        {"wait 1\ntap-text 支付\ntapp 1 2\ntap-text 关闭\n", SimulatorStatus::Unreadable,
         "line 3: unknown command \"tapp\"\n"},
        {"wait 1\ntype 12\xFF\ntap-text 支付\n", SimulatorStatus::Unreadable,
         "line 2: the line is not UTF-8 text at byte 8\n"},
    };
    for (const auto& row : cases) {
        startNewProcess();
        app = std::make_shared<TestApp>();
        EXPECT_EQ(run(row.script), row.status) << row.script;
        EXPECT_EQ(errors.str(), row.message) << row.script;
        // Every run ends with terminate, whether it failed or could not be read.
        EXPECT_EQ(app->events.back(), "terminate") << row.script;
        EXPECT_EQ(std::count(app->events.begin(), app->events.end(), "alert 0"), 0) << "nothing runs after the problem";
    }
}

} // namespace
} // namespace zembu
