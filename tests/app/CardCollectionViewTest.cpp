/*
 * Checks the grid of service tiles: its two-column layout at three screen widths, the title each
 * tile shows, tap reporting through clickButtonBlock, titles refreshed when online parameters
 * arrive, and reuse after reloadData. Each test builds its grid with makeGrid in the window from
 * ViewFixture and reads tiles back through cellForItemAtIndexPath. The online parameters held by
 * RKEnv are shared state, so they are cleared around every test and set only through
 * onlineParamsArrive.
 */
#include "Utils/RKEnv.h"
#include "Utils/RKUserDefaults.h"
#include "app/CardCollectionCell.h"
#include "app/CardCollectionView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "support/ViewFixture.h"

namespace zembu {
namespace {

// The order fixes the tile indexes the tests read: item 1 is QQQuan, the tile that can carry the
// free-offer suffix, and item 2 is QQShuo.
const std::vector<CardType> QQServices = {CardType::QQZan, CardType::QQQuan, CardType::QQShuo, CardType::QQRenqi,
                                          CardType::QQZhuye};

class CardCollectionViewTest : public testing::ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        // Cleared before and after each test, so no title depends on parameters left behind by an
        // earlier test.
        RKEnv::sharedInstance()->onlineParams.reset();
    }
    void TearDown() override {
        RKEnv::sharedInstance()->onlineParams.reset();
        ViewFixture::TearDown();
    }

    // A screen-wide grid of the QQ services in the window.
    std::shared_ptr<CardCollectionView> makeGrid() {
        // The width follows the current screen mode, so a test that calls setMode first gets a
        // grid of the matching width.
        auto grid = CardCollectionView::create({0, 0, UIScreen::mainScreen().bounds().size.width, 500});
        grid->cardTypes = QQServices;
        window->addSubview(grid);
        window->layoutIfNeeded();
        return grid;
    }
    static std::string tileTitle(CardCollectionView& grid, int item) {
        auto cell = std::dynamic_pointer_cast<CardCollectionCell>(
            grid.cellForItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0)));
        // Returns a placeholder instead of crashing when no cell exists at that item, so a missing
        // tile shows up as an unequal title.
        return cell ? cell->titleLabel->text() : "(no tile)";
    }
    static void onlineParamsArrive(const nlohmann::json& params) {
        // The parameters are stored before the notification is posted, because the grid rereads
        // them when the notification comes.
        RKEnv::sharedInstance()->onlineParams = JsonValue(params);
        NSNotificationCenter::defaultCenter().post(kOnlineConfigDidFinishedNotification);
    }
};

TEST_F(CardCollectionViewTest, TwoTilesARowAndTheFifthAloneInTheThirdRow) {
    // Tile width is the screen width less insets of 20 on each side and a gap of 15, halved: for
    // 320 it is (320 - 40 - 15) / 2 = 132.5; for 375, 160; for 414, 179.5.
    const std::pair<CGFloat, CGFloat> cases[] = {{320, 132.5}, {375, 160}, {414, 179.5}};
    for (const auto& [screenWidth, tileWidth] : cases) {
        SCOPED_TRACE(screenWidth);
        UIScreen::mainScreen().setMode({{screenWidth, 667}, 2});
        auto grid = makeGrid();
        // Rows start at y 30 and step by 115, a tile of 100 plus 15 of spacing; the fifth item
        // sits alone at the left of the third row.
        const CGPoint origins[] = {{20, 30}, {35 + tileWidth, 30}, {20, 145}, {35 + tileWidth, 145}, {20, 260}};
        for (int item = 0; item < 5; ++item) {
            auto cell = grid->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(item, 0));
            ASSERT_TRUE(cell) << item;
            testing::expectFrame(*cell, {origins[item], {tileWidth, 100}});
        }
        EXPECT_EQ(grid->visibleCells().size(), 5u);
        // Removed so that the next case's grid is the only one in the window.
        grid->removeFromSuperview();
    }
}

TEST_F(CardCollectionViewTest, ATileShowsItsServiceAndATapReportsIt) {
    auto grid = makeGrid();
    std::vector<CardType> tapped;
    grid->clickButtonBlock = [&](CardType type) { tapped.push_back(type); };
    EXPECT_EQ(tileTitle(*grid, 0), "手机名片赞");
    EXPECT_EQ(tileTitle(*grid, 2), "QQ说说赞");

    auto third = grid->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(2, 0));
    CGRect frame = third->convertRect(third->bounds(), nullptr);
    window->tap({frame.midX(), frame.midY()});
    EXPECT_EQ(tapped, std::vector<CardType>{CardType::QQShuo});
    EXPECT_TRUE(grid->indexPathsForSelectedItems().empty()) << "a tap deselects at once";
    // The tile keeps a faint white background after the tap.
    EXPECT_TRUE(third->backgroundColor()->isApproximately(UIColor::colorWithWhite(1, 0.1)));

    // With no block set, a tap reports nothing and does not crash.
    grid->clickButtonBlock = nullptr;
    window->tap({frame.midX(), frame.midY()});
    EXPECT_EQ(tapped.size(), 1u);
}

TEST_F(CardCollectionViewTest, TheFreeOfferTitleFollowsTheOnlineParameters) {
    auto grid = makeGrid();
    EXPECT_EQ(tileTitle(*grid, 1), "圈圈赞99+");
    // Status 1 adds the free-offer suffix to the QQQuan tile; once the user is rated, a further
    // arrival takes it off again.
    onlineParamsArrive({{"status", 1}});
    EXPECT_EQ(tileTitle(*grid, 1), "圈圈赞99+(免费)");
    RKUserDefaults::setRated(true);
    onlineParamsArrive({{"status", 1}});
    EXPECT_EQ(tileTitle(*grid, 1), "圈圈赞99+");
}

TEST_F(CardCollectionViewTest, AReusedTileShowsItsNewService) {
    auto grid = makeGrid();
    // Fewer types than before: tiles made for the old list are reused and must take the new
    // titles, and the extra tiles must go.
    grid->cardTypes = std::vector<CardType>{CardType::QQZhuye, CardType::QQRenqi};
    grid->reloadData();
    EXPECT_EQ(tileTitle(*grid, 0), "空间主页赞");
    EXPECT_EQ(tileTitle(*grid, 1), "QQ空间人气");
    EXPECT_EQ(grid->visibleCells().size(), 2u);
}

} // namespace
} // namespace zembu
