/*
 * Launches the app through AppFixture and checks the home tab's IndexController, a segmented
 * control over a paging scroll view. Segment taps move the content offset, and swipes move the
 * selection. Grids are found by scanning the scroll view's subviews for CardCollectionView, and
 * the stripe is read from the control's selection-indicator layer frame.
 */
#include "External/RKSegmentedControl/RKSegmentedControl.h"
#include "app/CardCollectionView.h"
#include "app/CardPurchaseController.h"
#include "app/IndexController.h"
#include "platform/uikit/UIButton.h"
#include "support/ViewFixture.h"
#include "tests/app/AppFixture.h"

namespace zembu {
namespace {

class IndexControllerTest : public testing::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        launch();
        // Index 0 is the home tab; the ASSERT in SetUp stops the test when that screen is missing.
        home = topScreen<IndexController>(0);
        ASSERT_TRUE(home);
    }
    void TearDown() override {
        // The held screen is released before the fixture tears the app down.
        home.reset();
        AppFixture::TearDown();
    }

    std::vector<std::shared_ptr<CardCollectionView>> grids() const {
        std::vector<std::shared_ptr<CardCollectionView>> found;
        for (const auto& view : home->scrollView->subviews())
            if (auto grid = std::dynamic_pointer_cast<CardCollectionView>(view))
                found.push_back(grid);
        return found;
    }
    // The stripe under the selected segment, in the control's points.
    CGRect stripe() const { return home->segmentedControl->selectionIndicatorLayer()->frame(); }
    // Starts the drag at (300, 400), inside the scroll view's 119-to-619 band; a negative dx moves
    // on to the next page.
    void swipePager(CGFloat dx) { swipe({300, 400}, {dx, 0}); }

    std::shared_ptr<IndexController> home;
};

TEST_F(IndexControllerTest, FirstDisplayShowsTheQQServicesUnderTheSegments) {
    EXPECT_EQ(home->navigationItem()->title(), "Zembu");
    EXPECT_EQ(home->segmentedControl->titles(), (std::vector<std::string>{"QQ业务", "其他业务"}));
    EXPECT_EQ(home->segmentedControl->selectedSegmentIndex(), 0);
    testing::expectFrame(*home->segmentedControl, {0, 64, 375, 55});
    testing::expectFrame(*home->scrollView, {0, 119, 375, 500});
    // Content is three 375-point pages wide (1125) although only two grids are added, so the third
    // page is empty.
    EXPECT_EQ(home->scrollView->contentSize(), (CGSize{1125, 0}));
    EXPECT_TRUE(home->scrollView->isPagingEnabled());

    auto pages = grids();
    ASSERT_EQ(pages.size(), 2u);
    testing::expectFrame(*pages[0], {0, 0, 375, 498});
    testing::expectFrame(*pages[1], {375, 0, 375, 498});
    EXPECT_EQ(pages[0]->cardTypes, (std::vector<CardType>{CardType::QQZan, CardType::QQQuan, CardType::QQShuo,
                                                          CardType::QQRenqi, CardType::QQZhuye}));
    EXPECT_EQ(pages[1]->cardTypes, std::vector<CardType>{});
    for (const char* service : {"手机名片赞", "圈圈赞99+", "QQ说说赞", "QQ空间人气", "空间主页赞"})
        EXPECT_TRUE(showsText(service)) << service;
}

TEST_F(IndexControllerTest, SegmentsTurnThePagesAndSwipesMoveTheSelection) {
    tapText("其他业务");
    EXPECT_EQ(home->scrollView->contentOffset(), (CGPoint{375, 0}));
    EXPECT_FALSE(showsText("手机名片赞"));
    tapText("QQ业务");
    EXPECT_EQ(home->scrollView->contentOffset(), (CGPoint{0, 0}));

    swipePager(-250);
    EXPECT_EQ(home->scrollView->contentOffset(), (CGPoint{375, 0}));
    EXPECT_EQ(home->segmentedControl->selectedSegmentIndex(), 1);
    // 187.5 is half of 375, where the second of two equal segments begins.
    EXPECT_EQ(stripe().minX(), 187.5);
}

TEST_F(IndexControllerTest, SwipingOnToTheThirdPageLeavesNoSegmentMarked) {
    swipePager(-250);
    swipePager(-250);
    EXPECT_EQ(home->scrollView->contentOffset(), (CGPoint{750, 0}));
    EXPECT_EQ(home->segmentedControl->selectedSegmentIndex(), 2);
    // Page index 2 has no segment, so the stripe is placed at or past the control's right edge.
    EXPECT_GE(stripe().minX(), home->segmentedControl->bounds().width()) << "the stripe is out of view";
    EXPECT_FALSE(showsText("手机名片赞"));

    swipePager(250);
    EXPECT_EQ(home->segmentedControl->selectedSegmentIndex(), 1);
    EXPECT_EQ(stripe().minX(), 187.5);
}

TEST_F(IndexControllerTest, ATilePushesThePurchaseFormOfItsServiceWithoutTheTabBar) {
    tapText("QQ说说赞");
    auto form = topScreen<CardPurchaseController>(0);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->cardType(), CardType::QQShuo);
    EXPECT_TRUE(form->hidesBottomBarWhenPushed());
    EXPECT_TRUE(tabs().tabBar()->isHidden());
    EXPECT_EQ(form->navigationItem()->title(), "QQ说说赞");
    ASSERT_TRUE(tab(0)->navigationBar()->backButton());
    EXPECT_EQ(tab(0)->navigationBar()->backButton()->titleLabel()->text(), "首页");

    // Tapping the back title pops back to the same IndexController instance and brings the tab bar
    // back.
    tapText("首页");
    EXPECT_EQ(tab(0)->topViewController(), home);
    EXPECT_FALSE(tabs().tabBar()->isHidden());
}

} // namespace
} // namespace zembu
