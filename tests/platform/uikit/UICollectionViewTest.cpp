/*
 * Tests the collection view's flow layout, touch selection, cell reuse and reload, using a Grid
 * that is both data source and delegate. makeGrid builds a flow layout with fixed insets and
 * spacing and registers a factory that counts every Tile it makes. It then attaches the Grid and
 * lays out the window, so cells exist when it returns. Tiles write highlight and selection changes
 * into the Grid's log, so tests can compare the exact sequence of cell changes and delegate calls.
 */
#include "platform/uikit/UICollectionView.h"
#include "support/ViewFixture.h"

#include <set>
#include <string>
#include <vector>

namespace zembu {
namespace {

using testing::expectFrame;

// A tile that writes down what the collection view does to it.
class Tile : public UICollectionViewCell {
public:
    // The constructor is private, so the shared_ptr is made with new rather than make_shared.
    static std::shared_ptr<Tile> create(const CGRect& frame, std::vector<std::string>& log) {
        return std::shared_ptr<Tile>(new Tile(frame, log));
    }
    void setHighlighted(bool highlighted) override {
        UICollectionViewCell::setHighlighted(highlighted);
        m_log.push_back(std::to_string(item) + (highlighted ? " highlighted" : " unhighlighted"));
    }
    void setSelected(bool selected) override {
        UICollectionViewCell::setSelected(selected);
        m_log.push_back(std::to_string(item) + (selected ? " selected" : " deselected"));
    }

    // Stays -1 until the data source assigns the index path's item, so log lines name the item the
    // tile currently shows.
    int item = -1;

private:
    Tile(const CGRect& frame, std::vector<std::string>& log) : UICollectionViewCell(frame), m_log(log) {}
    std::vector<std::string>& m_log;
};

class Grid : public UICollectionViewDataSource, public UICollectionViewDelegate {
public:
    int numberOfSectionsInCollectionView(UICollectionView&) override { return int(counts.size()); }
    int collectionView_numberOfItemsInSection(UICollectionView&, int section) override {
        return counts[std::size_t(section)];
    }
    std::shared_ptr<UICollectionViewCell> collectionView_cellForItemAtIndexPath(UICollectionView& collectionView,
                                                                                const NSIndexPath& indexPath) override {
        // The cast relies on makeGrid registering only the Tile factory under "Tile".
        auto cell = std::static_pointer_cast<Tile>(collectionView.dequeueReusableCellWithReuseIdentifier("Tile", indexPath));
        cell->item = indexPath.item();
        return cell;
    }
    // Deselects at once, so a tap logs "did select" followed by the tile's "deselected" and leaves
    // nothing selected.
    void collectionView_didSelectItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) override {
        log.push_back("did select " + std::to_string(indexPath.item()));
        collectionView.deselectItemAtIndexPath(indexPath, true);
    }

    // Item count per section, indexed by section; the default is one section of five items.
    std::vector<int> counts{5};
    std::vector<std::string> log;
    // Incremented only by the registered factory, so it counts new tiles and not reused ones.
    int tilesMade = 0;
};

class UICollectionViewTest : public testing::ViewFixture {
protected:
    // The service grid's settings: two tiles to a row of a grid as wide as the screen.
    std::shared_ptr<UICollectionView> makeGrid(CGFloat width, CGSize itemSize) {
        auto layout = UICollectionViewFlowLayout::create();
        layout->setItemSize(itemSize);
        // Top 30, left 20, bottom 30, right 20, as the case origins show: the first item always
        // sits at (20, 30).
        layout->setSectionInset({30, 20, 30, 20});
        layout->setMinimumInteritemSpacing(15);
        layout->setMinimumLineSpacing(15);
        auto grid = UICollectionView::create({0, 0, width, 500}, layout);
        grid->registerClass(
            [this](const CGRect& frame) {
                ++data->tilesMade;
                return Tile::create(frame, data->log);
            },
            "Tile");
        grid->setDataSource(data);
        grid->setDelegate(data);
        // Laying out here creates the visible cells before the caller inspects them.
        window->addSubview(grid);
        window->layoutIfNeeded();
        return grid;
    }

    std::shared_ptr<Grid> data = std::make_shared<Grid>();
};

TEST_F(UICollectionViewTest, FlowLayoutFitsAsManyItemsAsItCanAndSpreadsTheRest) {
    struct Case {
        const char* name;
        CGFloat width;
        CGSize itemSize;
        std::vector<CGPoint> origins; // of items 0, 1, 2, ...
        CGFloat contentHeight;
    };
    // Worked for 375 wide: the 335 points between the insets fit two 160-point items exactly 15
    // apart, so the second starts at 20 + 160 + 15 = 195. Rows step 115, and three rows give 30 +
    // 3·100 + 2·15 + 30 = 390. With 100-point items three fit (330 ≤ 335), and the 35 points left
    // over are split into two gaps of 17.5. A lone 300-point item is centred at 20 + 35 / 2 =
    // 37.5.
    const Case cases[] = {
        {"375 wide", 375, {160, 100}, {{20, 30}, {195, 30}, {20, 145}, {195, 145}, {20, 260}}, 390},
        {"320 wide", 320, {132.5, 100}, {{20, 30}, {167.5, 30}, {20, 145}, {167.5, 145}, {20, 260}}, 390},
        {"three to a row, 17.5 apart", 375, {100, 100}, {{20, 30}, {137.5, 30}, {255, 30}, {20, 145}, {137.5, 145}}, 275},
        {"room for one: centred", 375, {300, 50}, {{37.5, 30}, {37.5, 95}, {37.5, 160}, {37.5, 225}, {37.5, 290}}, 370},
    };
    for (const auto& row : cases) {
        auto grid = makeGrid(row.width, row.itemSize);
        auto cells = grid->visibleCells();
        ASSERT_EQ(cells.size(), row.origins.size()) << row.name;
        for (std::size_t item = 0; item < cells.size(); ++item) {
            SCOPED_TRACE(std::string(row.name) + ", item " + std::to_string(item));
            expectFrame(*cells[item], {row.origins[item], row.itemSize});
            expectFrame(*cells[item]->contentView(), {{0, 0}, row.itemSize});
        }
        EXPECT_EQ(grid->contentSize(), (CGSize{row.width, row.contentHeight})) << row.name;
        // Removed before the next case, so its cells cannot be hit or counted alongside the next
        // grid's.
        grid->removeFromSuperview();
    }
}

TEST_F(UICollectionViewTest, SectionsFollowEachOtherWithTheirInsets) {
    data->counts = {3, 0, 1};
    auto grid = makeGrid(375, {160, 100});
    // Section 0: two rows, 275 high; section 1 only its insets, 60; section 2 from 335.
    expectFrame(*grid->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(2, 0)), {20, 145, 160, 100});
    expectFrame(*grid->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(0, 2)), {20, 365, 160, 100});
    // Section 2's single row starts at 365; 365 + 100 + 30 bottom inset = 495.
    EXPECT_EQ(grid->contentSize().height, 495);
}

TEST_F(UICollectionViewTest, TapSelectsTheItemUnderTheFinger) {
    auto grid = makeGrid(375, {160, 100});
    // Cleared so only the touch's entries are compared.
    data->log.clear();

    window->touchDown({195 + 80, 145 + 50}); // item 3
    EXPECT_EQ(data->log, (std::vector<std::string>{"3 highlighted"}));
    // On lift the tile unhighlights before it is selected, and the delegate runs after the tile is
    // selected.
    window->touchUp({195 + 80, 145 + 50});
    EXPECT_EQ(data->log, (std::vector<std::string>{"3 highlighted", "3 unhighlighted", "3 selected", "did select 3",
                                                   "3 deselected"}));
    EXPECT_TRUE(grid->indexPathsForSelectedItems().empty());

    // Between tiles there is nothing to select.
    data->log.clear();
    // x 187 falls in the 15-point gap between the first column's right edge at 180 and the second
    // column at 195.
    window->tap({187, 80});
    EXPECT_TRUE(data->log.empty());

    grid->selectItemAtIndexPath(NSIndexPath::indexPathForItem(1, 0), false);
    // Selecting another item deselects the first, so only one item is selected at a time.
    // Programmatic selection does not reach the delegate: the log has no "did select".
    grid->selectItemAtIndexPath(NSIndexPath::indexPathForItem(4, 0), false);
    EXPECT_EQ(data->log, (std::vector<std::string>{"1 selected", "1 deselected", "4 selected"}));
    EXPECT_EQ(grid->indexPathsForSelectedItems(), (std::vector<NSIndexPath>{NSIndexPath::indexPathForItem(4, 0)}));
}

TEST_F(UICollectionViewTest, ScrollingReusesTheTilesThatLeftTheView) {
    data->counts = {200};
    auto grid = makeGrid(375, {160, 100});
    EXPECT_EQ(data->tilesMade, 10); // rows at 30, 145, 260, 375, 490 in a 500-point view
    std::set<UICollectionViewCell*> seen;
    // Steps one full view height at a time, stopping before the last screen.
    for (CGFloat offset = 0; offset < grid->contentSize().height - 500; offset += 500) {
        grid->setContentOffset({0, offset});
        for (const auto& cell : grid->visibleCells()) {
            EXPECT_TRUE(cell->frame().intersects(grid->bounds()));
            seen.insert(cell.get());
        }
    }
    // Reuse keeps the count near the first screen's ten, however far it scrolls through the 100
    // rows.
    EXPECT_LE(data->tilesMade, 12);
    // Every tile that was made was shown at some offset, so none sat unused in the reuse pool.
    EXPECT_EQ(int(seen.size()), data->tilesMade);
    // An identifier with no registered factory yields no cell.
    EXPECT_FALSE(grid->dequeueReusableCellWithReuseIdentifier("Unregistered", NSIndexPath::indexPathForItem(0, 0)));
}

TEST_F(UICollectionViewTest, AReloadToFewerItemsAfterScrollingToTheEndShowsThem) {
    data->counts = {200};
    auto grid = makeGrid(375, {160, 100});
    grid->setContentOffset({0, grid->contentSize().height - 500});
    data->counts = {3};
    // Three items need two rows, 275 points, less than the 500-point view, so the old offset near
    // the bottom must return to the top.
    grid->reloadData();
    EXPECT_EQ(grid->visibleCells().size(), 3u);
    EXPECT_EQ(grid->contentOffset(), (CGPoint{0, 0}));
}

} // namespace
} // namespace zembu
