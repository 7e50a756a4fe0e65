/*
 * Tests the navigation controller: bar placement and drawing, back-button titles, push and pop
 * with their appearance callbacks, bar items, the responder chain and the bar appearance proxy.
 * The fixture puts a "Home" RecordingViewController at the root of a navigation controller in the
 * window and lays it out. It then clears the shared event list, so each test sees only the events
 * its own actions cause. The appearance proxy is global, so it is reset before and after each
 * test; otherwise one test's bar colours would carry into bars made by the next.
 */
#include "platform/graphics/GraphicsContext.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/ViewRenderer.h"
#include "support/ViewFixture.h"
#include "RecordingViewController.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

using testing::RecordingViewController;

class UINavigationControllerTest : public testing::ViewFixture {
protected:
    void SetUp() override {
        // Base setup comes first because it provides the window used below.
        ViewFixture::SetUp();
        UINavigationBar::appearance().reset();
        home = RecordingViewController::create("Home", events);
        navigation = UINavigationController::create(home);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        // Drops the root's load and appear events, which is why Home never shows viewDidLoad in
        // the later counts.
        events.clear();
    }
    void TearDown() override {
        UINavigationBar::appearance().reset();
        ViewFixture::TearDown();
    }

    // Checks isViewLoaded first, so a controller whose view was never loaded counts as off screen.
    bool isOnScreen(const std::shared_ptr<UIViewController>& controller) const {
        return controller->isViewLoaded() && controller->view()->window() == window;
    }
    void tapCentre(const std::shared_ptr<UIView>& view) {
        window->layoutIfNeeded();
        // A null target converts to window coordinates, which the window's tap expects.
        CGRect frame = view->convertRect(view->bounds(), nullptr);
        window->tap({frame.midX(), frame.midY()});
        // Lays out again, so bar changes caused by the tap are in place before the checks.
        window->layoutIfNeeded();
    }

    std::vector<std::string> events;
    std::shared_ptr<RecordingViewController> home;
    std::shared_ptr<UINavigationController> navigation;
};

TEST_F(UINavigationControllerTest, TheBarSitsUnderTheStatusBarWithItsBackgroundReachingTheTop) {
    auto bar = navigation->navigationBar();
    // The bar starts 20 points down, below the status bar, while the root view fills the whole 375
    // × 667 screen behind it.
    testing::expectFrame(*bar, {0, 20, 375, 44});
    testing::expectFrame(*home->view(), {0, 0, 375, 667});
    EXPECT_EQ(bar->titleLabel()->text(), "Home");
    EXPECT_EQ(bar->backButton(), nullptr) << "the root has nothing to go back to";

    // The 64-point background image of a bar fills the top of the screen.
    UIGraphicsImageContext drawing({375, 64}, UIGraphicsOpacity::Opaque, 1);
    drawing.context().fillRect({0, 0, 375, 64}, UIColor::redColor());
    bar->setBackgroundImage(drawing.takeImage(), UIBarMetrics::Default);
    auto shot = renderView(*window, 1);
    ASSERT_TRUE(shot);
    // Red at y 1, inside the 20-point status area, shows the background reaches above the bar's
    // own frame; y 62 is still within the 64-point image.
    for (CGFloat y : {1.0, 30.0, 62.0})
        EXPECT_TRUE(shot->cgImage()->colorAtPixel(100, int(y)).isApproximately(UIColor::redColor(), 0.02)) << y;
    // At y 70, below the image, the content shows instead.
    EXPECT_FALSE(shot->cgImage()->colorAtPixel(100, 70).isApproximately(UIColor::redColor(), 0.2));
}

TEST_F(UINavigationControllerTest, APushShowsTheNewScreenWithABackButtonNamedByThePreviousItem) {
    struct Case {
        std::optional<std::string> backItemTitle;
        std::optional<std::string> previousTitle;
        std::string expected;
    };
    // The back button takes the previous screen's back item title if there is one, else its title,
    // else "Back".
    for (const auto& row : std::vector<Case>{{"首页", "Home", "首页"}, {std::nullopt, "Home", "Home"},
                                             {std::nullopt, std::nullopt, "Back"}}) {
        SCOPED_TRACE(row.expected);
        std::vector<std::string> log;
        auto first = RecordingViewController::create("First", log);
        first->navigationItem()->setTitle(row.previousTitle);
        if (row.backItemTitle)
            first->navigationItem()->setBackBarButtonItem(
                UIBarButtonItem::create(*row.backItemTitle, UIBarButtonItemStyle::Plain, nullptr, ""));
        auto stack = UINavigationController::create(first);
        // Each row installs a fresh stack as the window root, replacing the previous one.
        window->setRootViewController(stack);
        auto form = RecordingViewController::create("Form", log);
        stack->pushViewController(form, true);
        window->layoutIfNeeded();

        EXPECT_EQ(stack->topViewController(), form);
        EXPECT_TRUE(isOnScreen(form));
        EXPECT_FALSE(isOnScreen(first));
        EXPECT_EQ(stack->navigationBar()->titleLabel()->text(), "Form");
        ASSERT_TRUE(stack->navigationBar()->backButton());
        EXPECT_EQ(stack->navigationBar()->backButton()->currentTitle(), row.expected);
        EXPECT_EQ(form->navigationController(), stack);
    }
}

TEST_F(UINavigationControllerTest, TheBackButtonPopsAndTheAppearanceCallsComeInOrder) {
    auto form = RecordingViewController::create("Form", events);
    navigation->pushViewController(form, true);
    // The incoming view loads before any appearance call, and both will-calls come before the
    // did-calls. All of this happens inside pushViewController, even though it is animated.
    EXPECT_EQ(events, (std::vector<std::string>{"Form.viewDidLoad", "Home.viewWillDisappear", "Form.viewWillAppear",
                                                "Home.viewDidDisappear", "Form.viewDidAppear"}));
    events.clear();

    std::weak_ptr<UIViewController> weakForm = form;
    // Drops the test's own reference, leaving the stack as the form's only holder; after the pop,
    // the weak pointer must have expired.
    form.reset();
    window->layoutIfNeeded();
    tapCentre(navigation->navigationBar()->backButton());

    EXPECT_EQ(events, (std::vector<std::string>{"Form.viewWillDisappear", "Home.viewWillAppear",
                                                "Form.viewDidDisappear", "Home.viewDidAppear"}));
    EXPECT_EQ(navigation->topViewController(), home);
    EXPECT_TRUE(isOnScreen(home));
    EXPECT_EQ(navigation->navigationBar()->titleLabel()->text(), "Home");
    EXPECT_EQ(navigation->navigationBar()->backButton(), nullptr);
    EXPECT_TRUE(weakForm.expired()) << "a popped screen is released";
}

TEST_F(UINavigationControllerTest, ViewDidLoadRunsOnceAndViewWillAppearEachTime) {
    auto form = RecordingViewController::create("Form", events);
    for (int round = 0; round < 3; ++round) {
        navigation->pushViewController(form, true);
        // popViewControllerAnimated returns the controller it removed, the form each round.
        EXPECT_EQ(navigation->popViewControllerAnimated(true), form);
    }
    // The view loads once and stays loaded across pushes, while the appearance calls repeat on
    // each push.
    EXPECT_EQ(form->count("viewDidLoad"), 1);
    EXPECT_EQ(form->count("viewWillAppear"), 3);
    EXPECT_EQ(form->count("viewDidDisappear"), 3);
    EXPECT_EQ(home->count("viewDidLoad"), 0) << "loaded before the events were cleared";
    EXPECT_EQ(home->count("viewWillAppear"), 3);
    EXPECT_EQ(navigation->popViewControllerAnimated(true), nullptr) << "the root stays";
}

TEST_F(UINavigationControllerTest, AScreenAlreadyOnAStackIsNotPushedAgain) {
    auto form = RecordingViewController::create("Form", events);
    // Pushing a controller already on the stack, the root itself or null leaves the stack
    // unchanged.
    navigation->pushViewController(form, false);
    navigation->pushViewController(form, false);
    navigation->pushViewController(home, false);
    navigation->pushViewController(nullptr, false);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
}

TEST_F(UINavigationControllerTest, ItemChangesShowAtOnceAndALeftItemReplacesTheBackButton) {
    auto form = RecordingViewController::create("Form", events);
    navigation->pushViewController(form, false);
    // The previous screen renames its way back while covered, as screens do in viewDidAppear.
    home->navigationItem()->setBackBarButtonItem(UIBarButtonItem::create("设置", UIBarButtonItemStyle::Plain, nullptr, ""));
    form->navigationItem()->setTitle("Renamed");
    // Item changes take effect on the next layout pass, without a push or pop.
    window->layoutIfNeeded();
    auto bar = navigation->navigationBar();
    EXPECT_EQ(bar->backButton()->currentTitle(), "设置");
    EXPECT_EQ(bar->titleLabel()->text(), "Renamed");

    form->navigationItem()->setLeftBarButtonItem(UIBarButtonItem::create("取消", UIBarButtonItemStyle::Plain, nullptr, ""));
    form->navigationItem()->setRightBarButtonItem(UIBarButtonItem::create("保存", UIBarButtonItemStyle::Done, nullptr, ""));
    window->layoutIfNeeded();
    // A left item takes the back button's place, so the bar shows no back button.
    EXPECT_EQ(bar->backButton(), nullptr);
    EXPECT_EQ(bar->leftButton()->currentTitle(), "取消");
    EXPECT_EQ(bar->rightButton()->currentTitle(), "保存");
    // The left and right buttons sit on either side of the title without overlapping it.
    EXPECT_LT(bar->leftButton()->frame().maxX(), bar->titleLabel()->frame().minX());
    EXPECT_GT(bar->rightButton()->frame().minX(), bar->titleLabel()->frame().maxX());
}

TEST_F(UINavigationControllerTest, TheResponderChainRunsFromTheViewThroughItsControllerToTheContainer) {
    auto view = home->view();
    // Each view answers to its controller, the controller to its container's view, and the
    // navigation controller to the window.
    EXPECT_EQ(view->nextResponder(), home);
    EXPECT_EQ(home->nextResponder(), navigation->view());
    EXPECT_EQ(navigation->view()->nextResponder(), navigation);
    EXPECT_EQ(navigation->nextResponder(), window);
}

TEST_F(UINavigationControllerTest, BarsTakeTheAppearanceSetBeforeTheyAreMade) {
    // Made before the proxy is configured, so its bar must keep the default values.
    auto earlier = UINavigationController::create(UIViewController::create());
    auto& proxy = UINavigationBar::appearance();
    proxy.setBarTintColor(UIColor(41 / 255.0, 38 / 255.0, 45 / 255.0, 0));
    proxy.setTintColor(UIColor::whiteColor());
    proxy.setShadowImage(std::make_shared<UIImage>());
    proxy.setTitleTextAttributes({UIFont::fontWithName("Avenir-Book", 18), UIColor::whiteColor()});

    auto titled = UIViewController::create();
    titled->setTitle("Later");
    auto later = UINavigationController::create(titled);
    auto bar = later->navigationBar();
    bar->layoutIfNeeded();
    EXPECT_EQ(bar->barTintColor(), UIColor(41 / 255.0, 38 / 255.0, 45 / 255.0, 0));
    EXPECT_EQ(bar->tintColor(), UIColor::whiteColor());
    EXPECT_EQ(bar->titleLabel()->font(), UIFont::fontWithName("Avenir-Book", 18));
    EXPECT_EQ(bar->titleLabel()->textColor(), UIColor::whiteColor());
    ASSERT_TRUE(bar->shadowImage());

    auto before = earlier->navigationBar();
    // Settings made on the proxy are not pushed to bars that already exist.
    EXPECT_FALSE(before->barTintColor());
    EXPECT_FALSE(before->shadowImage());
    EXPECT_NE(before->tintColor(), UIColor::whiteColor());
}

} // namespace
} // namespace zembu
