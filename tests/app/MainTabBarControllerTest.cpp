/*
 * Launches the app under different screen modes and checks the tab bar controller it builds. The
 * checks cover the three navigation tabs with their titles and images, the bar styling, and that
 * the home tab's scroll page survives a switch to another tab and back.
 */
#include "Utils/UIColor+Zembu.h"
#include "app/IndexController.h"
#include "app/ProfileController.h"
#include "app/RecordController.h"
#include "tests/app/AppFixture.h"

namespace zembu {
namespace {

using MainTabBarControllerTest = testing::AppFixture;

TEST_F(MainTabBarControllerTest, TheTabIndicatorIsAThirdOfTheScreenRoundedUpAndTheBarHigh) {
    // Indicator width is the screen width divided by 3, rounded up: 320/3 = 106.67 becomes 107,
    // 375/3 = 125, 414/3 = 138. Height 49 is the bar's height, and the image scale follows the
    // screen scale.
    const std::pair<UIScreen::Mode, CGSize> cases[] = {
        {{{320, 568}, 2}, {107, 49}},
        {{{375, 667}, 2}, {125, 49}},
        {{{414, 736}, 3}, {138, 49}},
    };
    for (const auto& [screen, expected] : cases) {
        SCOPED_TRACE(screen.size.width);
        // Each case launches again, so the indicator is checked against the screen the app was
        // just launched on.
        launch(screen);
        auto indicator = tabs().tabBar()->selectionIndicatorImage();
        ASSERT_TRUE(indicator);
        EXPECT_EQ(indicator->size(), expected);
        EXPECT_EQ(indicator->scale(), screen.scale);
    }
}

TEST_F(MainTabBarControllerTest, LaunchShowsTheWindowWithThreeTabsAndTheHomeTabSelected) {
    launch();
    EXPECT_TRUE(window().isKeyWindow());
    EXPECT_EQ(window().frame(), CGRect(0, 0, 375, 667));
    // The colour is compared approximately, allowing for rounding in the RGB conversion.
    EXPECT_TRUE(window().backgroundColor()->isApproximately(UIColorWithRGB(41, 38, 45)));
    EXPECT_EQ(tabs().selectedIndex(), 0u);

    struct Tab {
        const char* title;
        const char* image;
    };
    const Tab expected[] = {{"首页", "tab_home.png"}, {"记录", "tab_lists.png"}, {"设置", "tab_profile.png"}};
    ASSERT_EQ(tabs().viewControllers().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].title);
        const auto& item = tab(i)->viewControllers().front()->tabBarItem();
        EXPECT_EQ(item->title(), expected[i].title);
        ASSERT_TRUE(item->image());
        EXPECT_EQ(item->image()->renderingMode(), UIImageRenderingMode::AlwaysOriginal);
        // Compared by the underlying image rather than by UIImage object.
        EXPECT_EQ(item->image()->cgImage(), UIImage::imageNamed(expected[i].image)->cgImage());
        EXPECT_FALSE(item->selectedImage());
    }
    EXPECT_TRUE(topScreen<IndexController>(0));
    EXPECT_TRUE(topScreen<RecordController>(1));
    EXPECT_TRUE(topScreen<ProfileController>(2));
}

TEST_F(MainTabBarControllerTest, BarsAreStyledAtLaunch) {
    launch();
    const auto& title = tab(0)->navigationBar()->titleTextAttributes();
    ASSERT_TRUE(title.font);
    EXPECT_EQ(title.font->fontName(), "Avenir-Book");
    EXPECT_EQ(title.font->pointSize(), 18);
    EXPECT_EQ(title.foregroundColor, UIColor::whiteColor());

    auto item = tab(1)->viewControllers().front()->tabBarItem()->titleTextAttributesForState(UIControlState::Normal);
    ASSERT_TRUE(item && item->font);
    EXPECT_EQ(*item->font, UIFont::systemFontOfSize(12));
    EXPECT_EQ(item->foregroundColor, UIColorFromHex(0xa0a0a0));
    // Only the normal state carries title attributes; the selected state has none.
    EXPECT_FALSE(tab(1)->viewControllers().front()->tabBarItem()->titleTextAttributesForState(UIControlState::Selected));

    const auto& tabBar = *tabs().tabBar();
    EXPECT_TRUE(tabBar.isTranslucent());
    EXPECT_EQ(tabBar.backgroundImage()->cgImage(), UIImage::imageNamed("tab_background.png")->cgImage());
}

TEST_F(MainTabBarControllerTest, SwitchingTabsKeepsTheHomeTabsPage) {
    launch();
    // Moves the home tab to its second page before switching tabs; the 375 offset after returning
    // shows the page was kept.
    tapText("其他业务");
    tapText("记录");
    EXPECT_EQ(tabs().selectedIndex(), 1u);
    tapText("首页");
    EXPECT_EQ(tabs().selectedIndex(), 0u);
    EXPECT_EQ(topScreen<IndexController>(0)->scrollView->contentOffset(), (CGPoint{375, 0}));
}

} // namespace
} // namespace zembu
