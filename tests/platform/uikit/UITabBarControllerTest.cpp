/*
 * Tests a tab bar controller whose two tabs are navigation stacks, placed in the fixture's key
 * window. The tests cover which screen loads first, how a tab switch keeps each stack and repeats
 * appearance callbacks, when the tab bar hides, how an index past the tabs is refused, how item
 * images take the tint, and how appearance settings reach only bars made after them. Both
 * appearance proxies are reset in SetUp and TearDown, so settings made in one test cannot reach
 * another. Every RecordingViewController writes into the one `events` log, so the tests can check
 * the order of calls across screens.
 */
#include "platform/graphics/GraphicsContext.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/ViewRenderer.h"
#include "support/ViewFixture.h"
#include "RecordingViewController.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

using testing::RecordingViewController;

// A square of one colour, `side` points at scale 2.
std::shared_ptr<UIImage> squareImage(const UIColor& colour, CGFloat side = 25) {
    // The context is `side` points square at scale 2, so the default 25 gives 50 by 50 pixels. It
    // is transparent, so only the filled square has colour.
    UIGraphicsImageContext drawing({side, side}, UIGraphicsOpacity::Transparent, 2);
    drawing.context().fillRect({0, 0, side, side}, colour);
    return drawing.takeImage();
}

// Returns the first UILabel among the direct subviews of the item view at `index`, or null if
// there is none; `at` throws if the index is past the items.
std::shared_ptr<UILabel> titleLabelOf(const UITabBar& bar, std::size_t index) {
    for (auto& subview : bar.itemViews().at(index)->subviews()) {
        if (auto label = std::dynamic_pointer_cast<UILabel>(subview))
            return label;
    }
    return nullptr;
}

// Two tabs, each a navigation stack, in the key window.
class UITabBarControllerTest : public testing::ViewFixture {
protected:
    // The appearance is reset before any bar is made, because the last test shows that a bar takes
    // the appearance when it is created. Setting the root and laying out is what loads the
    // selected tab's screen.
    void SetUp() override {
        ViewFixture::SetUp();
        UITabBar::appearance().reset();
        UITabBarItem::appearance().reset();
        home = RecordingViewController::create("Home", events);
        records = RecordingViewController::create("Records", events);
        tabs = UITabBarController::create();
        tabs->setViewControllers({UINavigationController::create(home), UINavigationController::create(records)}, true);
        window->setRootViewController(tabs);
        window->layoutIfNeeded();
    }
    void TearDown() override {
        UITabBar::appearance().reset();
        UITabBarItem::appearance().reset();
        ViewFixture::TearDown();
    }

    // Gives null if the tab at `index` is not a navigation controller.
    std::shared_ptr<UINavigationController> stack(std::size_t index) const {
        return std::dynamic_pointer_cast<UINavigationController>(tabs->viewControllers().at(index));
    }
    // A controller counts as on screen only when its view is loaded and sits in the fixture's
    // window. isViewLoaded is tested first, so an unloaded view is never asked for.
    bool isOnScreen(const std::shared_ptr<UIViewController>& controller) const {
        return controller->isViewLoaded() && controller->view()->window() == window;
    }
    // Lays out first so the item frames are current, then converts the item's bounds to window
    // points (a null target view) and taps the middle. The layout afterwards lets the switch take
    // effect.
    void tapTab(std::size_t index) {
        window->layoutIfNeeded();
        auto item = tabs->tabBar()->itemViews().at(index);
        CGRect frame = item->convertRect(item->bounds(), nullptr);
        window->tap({frame.midX(), frame.midY()});
        window->layoutIfNeeded();
    }

    std::vector<std::string> events;
    std::shared_ptr<RecordingViewController> home;
    std::shared_ptr<RecordingViewController> records;
    std::shared_ptr<UITabBarController> tabs;
};

TEST_F(UITabBarControllerTest, TheFirstTabShowsAndOnlyItsScreenLoads) {
    // A 49-point bar at the bottom of the 667-point window starts at 667 - 49 = 618.
    testing::expectFrame(*tabs->tabBar(), {0, 618, 375, 49});
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_TRUE(isOnScreen(home));
    EXPECT_FALSE(records->isViewLoaded());
    // Only Home's callbacks, in this order; Records never loads while its tab is unselected.
    EXPECT_EQ(events, (std::vector<std::string>{"Home.viewDidLoad", "Home.viewWillAppear", "Home.viewDidAppear"}));
    EXPECT_EQ(titleLabelOf(*tabs->tabBar(), 0)->text(), "Home") << "a navigation controller shows its root's tab bar item";
    EXPECT_EQ(home->tabBarController(), tabs);
}

TEST_F(UITabBarControllerTest, SwitchingTabsKeepsEachStack) {
    auto form = RecordingViewController::create("Form", events);
    stack(0)->pushViewController(form, true);
    tapTab(1);
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_TRUE(isOnScreen(records));
    EXPECT_FALSE(isOnScreen(form));
    // Leaving tab 0 made the form disappear once.
    EXPECT_EQ(form->count("viewDidDisappear"), 1);

    tapTab(0);
    EXPECT_EQ(stack(0)->topViewController(), form);
    EXPECT_TRUE(isOnScreen(form));
    EXPECT_FALSE(isOnScreen(home));
    // The form appeared twice: once when pushed and once on coming back to its tab.
    EXPECT_EQ(form->count("viewWillAppear"), 2);
    EXPECT_EQ(home->count("viewWillAppear"), 1) << "covered by the form all along";
    EXPECT_EQ(records->count("viewDidLoad"), 1);
    EXPECT_EQ(records->count("viewDidDisappear"), 1);
}

TEST_F(UITabBarControllerTest, AScreenThatHidesTheBottomBarHidesTheTabBarWhileOnItsStack) {
    auto form = RecordingViewController::create("Form", events);
    form->setHidesBottomBarWhenPushed(true);
    stack(0)->pushViewController(form, true);
    EXPECT_TRUE(tabs->tabBar()->isHidden());

    auto detail = RecordingViewController::create("Detail", events);
    stack(0)->pushViewController(detail, true);
    // Detail does not hide the bar itself, but the form under it does.
    EXPECT_TRUE(tabs->tabBar()->isHidden()) << "still on the stack under the top";

    tabs->setSelectedIndex(1);
    EXPECT_FALSE(tabs->tabBar()->isHidden()) << "the other tab's stack hides nothing";
    tabs->setSelectedIndex(0);
    EXPECT_TRUE(tabs->tabBar()->isHidden());

    // Two pops leave only Home on the stack, so the bar shows again.
    stack(0)->popViewControllerAnimated(true);
    stack(0)->popViewControllerAnimated(true);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
}

TEST_F(UITabBarControllerTest, AnIndexBeyondTheTabsIsRefused) {
    tabs->setSelectedIndex(1);
    ASSERT_EQ(tabs->selectedIndex(), 1u);
    // With two tabs, index 2 is ignored and the selection stays at 1.
    tabs->setSelectedIndex(2);
    EXPECT_EQ(tabs->selectedIndex(), 1u);
    EXPECT_TRUE(isOnScreen(records));
}

TEST_F(UITabBarControllerTest, OriginalImagesKeepTheirColoursAndTemplatesTakeTheTint) {
    auto red = squareImage(UIColor::redColor());
    home->tabBarItem()->setImage(red->imageWithRenderingMode(UIImageRenderingMode::AlwaysOriginal));
    records->tabBarItem()->setImage(red);
    tabs->tabBar()->setTintColor(UIColor::blueColor());
    window->layoutIfNeeded();

    // The bar is rendered at scale 2, so colourAtImage doubles point coordinates to find the
    // pixel.
    auto shot = renderView(*tabs->tabBar(), 2);
    ASSERT_TRUE(shot);
    // Takes the last UIImageView among the item's subviews and converts its frame into the bar's
    // coordinates, because the shot is of the bar alone.
    auto colourAtImage = [&](std::size_t tab) {
        auto item = tabs->tabBar()->itemViews().at(tab);
        std::shared_ptr<UIImageView> imageView;
        for (auto& subview : item->subviews()) {
            if (auto found = std::dynamic_pointer_cast<UIImageView>(subview))
                imageView = found;
        }
        CGRect frame = imageView->convertRect(imageView->bounds(), tabs->tabBar().get());
        return shot->cgImage()->colorAtPixel(int(frame.midX() * 2), int(frame.midY() * 2));
    };
    EXPECT_TRUE(colourAtImage(0).isApproximately(UIColor::redColor(), 0.02)) << "selected, original";
    // An unselected template image is drawn in grey, while an original image keeps its red whether
    // or not it is selected.
    EXPECT_TRUE(colourAtImage(1).isApproximately(UIColor(0.57, 0.57, 0.57, 1), 0.02)) << "unselected, template";

    tabs->setSelectedIndex(1);
    window->layoutIfNeeded();
    shot = renderView(*tabs->tabBar(), 2);
    EXPECT_TRUE(colourAtImage(0).isApproximately(UIColor::redColor(), 0.02)) << "unselected, original";
    // A selected template image takes the bar's blue tint.
    EXPECT_TRUE(colourAtImage(1).isApproximately(UIColor::blueColor(), 0.02)) << "selected, template";
}

TEST_F(UITabBarControllerTest, BarsAndItemsTakeTheAppearanceSetBeforeTheyAreMade) {
    UIColor grey(0xa0 / 255.0, 0xa0 / 255.0, 0xa0 / 255.0, 1);
    UITabBarItem::appearance().setTitleTextAttributes({UIFont::systemFontOfSize(12), grey}, UIControlState::Normal);
    auto indicator = squareImage(UIColor(0, 0, 0, 0.17), 125);
    UITabBar::appearance().setBarTintColor(UIColor(1, 1, 1, 0.1));
    UITabBar::appearance().setSelectionIndicatorImage(indicator);

    std::vector<std::string> log;
    auto first = RecordingViewController::create("首页", log);
    auto second = RecordingViewController::create("记录", log);
    auto third = RecordingViewController::create("设置", log);
    auto later = UITabBarController::create();
    later->setViewControllers({first, second, third}, true);
    window->setRootViewController(later);
    // With three tabs across 375 points, each item is 125 wide, so tab 1 starts at x 125.
    later->setSelectedIndex(1);
    window->layoutIfNeeded();

    auto bar = later->tabBar();
    EXPECT_EQ(bar->barTintColor(), UIColor(1, 1, 1, 0.1));
    ASSERT_TRUE(bar->selectionIndicatorView());
    EXPECT_FALSE(bar->selectionIndicatorView()->isHidden());
    // The indicator covers the selected item and is as tall as the 125-point image.
    testing::expectFrame(*bar->selectionIndicatorView(), {125, 0, 125, 125});
    auto titleOf = [&](std::size_t index) { return titleLabelOf(*bar, index); };
    EXPECT_EQ(titleOf(0)->text(), "首页");
    EXPECT_EQ(titleOf(0)->textColor(), grey);
    EXPECT_EQ(titleOf(0)->font(), UIFont::systemFontOfSize(12));
    // The selected title takes the bar's tint instead of the appearance grey, but it keeps the
    // appearance font.
    EXPECT_EQ(titleOf(1)->textColor(), bar->tintColor()) << "selected: the bar's tint";
    EXPECT_EQ(titleOf(1)->font(), UIFont::systemFontOfSize(12));

    // The fixture's `tabs` bar was made in SetUp, before these appearance calls, so it has neither
    // a bar tint nor the grey titles.
    EXPECT_FALSE(tabs->tabBar()->barTintColor()) << "made before the appearance was set";
    EXPECT_NE(titleLabelOf(*tabs->tabBar(), 1)->textColor(), grey);
}

} // namespace
} // namespace zembu
