/*
 * Launches the app, switches to the settings tab and checks ProfileController's three-row table,
 * the touch tint on a row, and the screens each row pushes. The file also covers
 * AboutUsController's header-only table and RKWebViewController's web view layout, each on a plain
 * AppFixture with its own launch.
 */
#include "app/AboutUsController.h"
#include "app/ProfileCell.h"
#include "app/ProfileController.h"
#include "app/RKWebViewController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "support/ViewFixture.h"
#include "tests/app/AppFixture.h"

namespace zembu {
namespace {

class ProfileControllerTest : public testing::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        launch();
        tapText("设置");
        // Tab index 2 is the settings tab that the tap above selects.
        profile = topScreen<ProfileController>(2);
        ASSERT_TRUE(profile);
    }
    void TearDown() override {
        profile.reset();
        AppFixture::TearDown();
    }

    std::shared_ptr<UITableViewCell> cellAt(int row) {
        // The result can be null, which callers assert against before use.
        return profile->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0));
    }
    std::string backButtonTitle() const {
        auto button = tab(2)->navigationBar()->backButton();
        // "(none)" stands in for a missing button, so the comparison fails with a readable value
        // instead of dereferencing null.
        return button ? button->titleLabel()->text() : "(none)";
    }

    std::shared_ptr<ProfileController> profile;
};

TEST_F(ProfileControllerTest, ThreeEntriesOfSixtyPointsWithDisclosureIndicators) {
    EXPECT_EQ(profile->navigationItem()->title(), "设置");
    EXPECT_EQ(profile->tableView_numberOfRowsInSection(*profile->tableView(), 0), 3);
    const char* titles[] = {"常见问题", "关于我们", "反馈建议"};
    for (int row = 0; row < 3; ++row) {
        auto cell = cellAt(row);
        ASSERT_TRUE(cell) << row;
        EXPECT_EQ(cell->textLabel()->text(), titles[row]);
        EXPECT_EQ(cell->frame().height(), 60);
        EXPECT_EQ(cell->accessoryType(), UITableViewCellAccessoryType::DisclosureIndicator);
        EXPECT_EQ(cell->textLabel()->textColor(), UIColor::whiteColor());
    }
    // All three 60-point rows are on screen at once.
    EXPECT_EQ(profile->tableView()->visibleCells().size(), 3u);
}

TEST_F(ProfileControllerTest, ATouchTintsTheRowOnlyWhileTheFingerIsDown) {
    auto cell = cellAt(1);
    CGRect frame = testing::windowFrame(*cell);
    window().touchDown({frame.midX(), frame.midY()});
    // While the finger is down the tint is white at 10% alpha. After the lift and settle it must
    // be clear again, and a tap on the settings title must not bring it back.
    EXPECT_TRUE(cell->contentView()->backgroundColor()->isApproximately(UIColor::colorWithWhite(1, 0.1)));
    window().touchUp({frame.midX(), frame.midY()});
    settle();
    EXPECT_TRUE(cell->contentView()->backgroundColor()->isApproximately(UIColor::clearColor()));
    tapText("设置");
    EXPECT_TRUE(cell->contentView()->backgroundColor()->isApproximately(UIColor::clearColor()));
}

TEST_F(ProfileControllerTest, EachEntryPushesItsScreenWithoutTheTabBarAndABackButtonToSettings) {
    struct Case {
        const char* entry;
        const char* screenClass;
    };
    const Case cases[] = {
        {"常见问题", "RKWebViewController"},
        {"关于我们", "AboutUsController"},
        {"反馈建议", "AnalyticsFeedbackViewController"},
    };
    // Each case goes back before the next entry, so every push starts from the profile screen.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        tapText(c.entry);
        auto screen = tab(2)->topViewController();
        EXPECT_EQ(screen->className(), c.screenClass);
        EXPECT_TRUE(screen->hidesBottomBarWhenPushed());
        EXPECT_TRUE(tabs().tabBar()->isHidden());
        EXPECT_EQ(backButtonTitle(), "设置");
        tapText("设置");
        EXPECT_EQ(tab(2)->topViewController(), profile);
        EXPECT_FALSE(tabs().tabBar()->isHidden());
    }
}

TEST_F(ProfileControllerTest, EveryFaqTapPushesANewPageForTheServersFaq) {
    tapText("常见问题");
    auto first = topScreen<RKWebViewController>(2);
    tapText("设置");
    tapText("常见问题");
    auto second = topScreen<RKWebViewController>(2);
    ASSERT_TRUE(first && second);
    // Two taps give two distinct page objects, so the entry creates a new web page each time
    // rather than reusing one.
    EXPECT_NE(first, second);
    for (const auto& page : {first, second}) {
        // Both the stored URL and the web view's loaded request point at the local server's /faq.
        EXPECT_EQ(page->url(), server.baseURL() + "/faq");
        ASSERT_TRUE(page->webView);
        EXPECT_EQ(page->webView->request()->URL()->absoluteString(), server.baseURL() + "/faq");
    }
}

using AboutUsControllerTest = testing::AppFixture;

TEST_F(AboutUsControllerTest, OnlyTheHeaderWithTheIconAndTheNameLine) {
    launch();
    tapText("设置");
    tapText("关于我们");
    auto about = topScreen<AboutUsController>(2);
    ASSERT_TRUE(about);
    auto table = about->tableView();
    EXPECT_EQ(about->tableView_numberOfRowsInSection(*table, 0), 0);
    EXPECT_TRUE(table->visibleCells().empty());
    ASSERT_TRUE(table->tableHeaderView());
    // The header is the whole content: there are no rows and the footer has zero height.
    EXPECT_EQ(table->tableHeaderView()->frame().size, (CGSize{375, 300}));
    EXPECT_EQ(table->tableFooterView()->frame().height(), 0);

    auto name = ScreenInspector::frontmostShowing(window(), "Zembu v1.0");
    ASSERT_TRUE(name);
    auto header = testing::windowFrame(*table->tableHeaderView());
    auto icon = std::find_if(table->tableHeaderView()->subviews().begin(), table->tableHeaderView()->subviews().end(),
                             [](const auto& view) { return view->className() == "UIImageView"; });
    ASSERT_NE(icon, table->tableHeaderView()->subviews().end());
    auto iconFrame = testing::windowFrame(**icon);
    EXPECT_EQ(iconFrame.size, (CGSize{76, 76}));
    EXPECT_EQ(iconFrame.midX(), 187.5);
    // The icon is 76 square, centred at 187.5 (half of 375), 20 below the header's top. The name
    // line starts 10 below the icon and spans the full width.
    EXPECT_EQ(iconFrame.minY() - header.minY(), 20);
    auto nameFrame = testing::windowFrame(*name->view);
    EXPECT_EQ(nameFrame, CGRect(0, iconFrame.maxY() + 10, 375, 20));
}

using RKWebViewControllerTest = testing::AppFixture;

TEST_F(RKWebViewControllerTest, TheWebViewFillsTheScreenUnderTheBarsWhateverTheBar) {
    const std::pair<UIScreen::Mode, CGRect> cases[] = {
        {{{320, 568}, 2}, {0, 64, 320, 504}},
        {{{375, 667}, 2}, {0, 64, 375, 603}},
    };
    for (const auto& [screen, expected] : cases) {
        // The mode is set directly, without a launch, so each page is laid out against that mode
        // when it is created.
        UIScreen::mainScreen().setMode(screen);
        auto page = RKWebViewController::create(server.baseURL() + "/faq");
        ASSERT_TRUE(page->webView);
        EXPECT_EQ(page->webView->frame(), expected);
        EXPECT_EQ(page->webView->superview(), page->view());
        EXPECT_EQ(page->view()->subviews().back(), page->webView) << "above the background picture";
    }
    // Created without a URL, the page has no web view and an empty url.
    auto empty = RKWebViewController::create();
    EXPECT_FALSE(empty->webView);
    EXPECT_EQ(empty->url(), "");
}

} // namespace
} // namespace zembu
