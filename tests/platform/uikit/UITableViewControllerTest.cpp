/*
 * Tests a table view controller that is the root of a navigation stack in the first of two tabs.
 * Its view is the table, which uses the controller as data source and delegate. The table's frame
 * and insets follow whether the bars are translucent and whether the tab bar is hidden.
 * ListController serves `rowCount` rows of 60 points and pushes a screen that hides the bottom bar
 * when a row is selected. The fixture taps rows through the window and reports row rects in window
 * points.
 */
#include "platform/graphics/CGImage.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UITableViewController.h"
#include "platform/uikit/ViewRenderer.h"
#include "support/ViewFixture.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

// A list of three rows that pushes a plain screen when a row is tapped, as list screens do.
class ListController : public UITableViewController {
public:
    // The constructor is private, so a ListController is only ever made here and owned by a
    // shared_ptr.
    static std::shared_ptr<ListController> create() { return std::shared_ptr<ListController>(new ListController); }

    int tableView_numberOfRowsInSection(UITableView&, int) override { return rowCount; }
    std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView& table,
                                                                     const NSIndexPath& indexPath) override {
        // Every row uses the one identifier, and a new cell is made only when none is free for
        // reuse.
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell)
            cell = UITableViewCell::create(UITableViewCellStyle::Default, "Row");
        cell->textLabel()->setText("row " + std::to_string(indexPath.row()));
        return cell;
    }
    CGFloat tableView_heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 60; }
    // Records the row and then pushes a screen that hides the bottom bar, which is why a tap on a
    // row hides the tab bar.
    void tableView_didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override {
        selected.push_back(indexPath.row());
        auto detail = UIViewController::create();
        detail->setHidesBottomBarWhenPushed(true);
        navigationController()->pushViewController(detail, true);
    }

    // Tests change this and then call reloadData for the table to see it.
    int rowCount = 3;
    std::vector<int> selected;

private:
    ListController() {
        // A screen may shape its table while it is being made, before anyone shares it.
        tableView()->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    }
};

class UITableViewControllerTest : public testing::ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        list = ListController::create();
        navigation = UINavigationController::create(list);
        tabs = UITabBarController::create();
        tabs->setViewControllers({navigation, UIViewController::create()}, false);
        window->setRootViewController(tabs);
        window->layoutIfNeeded();
    }

    void tapRow(int row) {
        // cellForRowAtIndexPath gives only cells in view. ASSERT_TRUE inside a helper returns from
        // the helper, not from the test.
        auto cell = list->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0));
        ASSERT_TRUE(cell);
        CGRect frame = cell->convertRect(cell->bounds(), nullptr);
        window->tap({frame.midX(), frame.midY()});
        window->layoutIfNeeded();
    }

    // Where a row of the list is, in window points.
    CGRect rowInWindow(int row) const {
        auto table = list->tableView();
        // The row rect is in the table's content coordinates; converting it to a null view gives
        // window points, so the scroll offset is counted in.
        return table->convertRect(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)), nullptr);
    }

    std::shared_ptr<ListController> list;
    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<UITabBarController> tabs;
};

TEST_F(UITableViewControllerTest, TheViewIsATableThatAsksTheControllerAndRunsUnderTheBars) {
    auto table = list->tableView();
    ASSERT_TRUE(table);
    EXPECT_EQ(list->view(), table);
    EXPECT_EQ(table->dataSource(), list);
    EXPECT_EQ(table->delegate(), list);
    EXPECT_EQ(table->separatorStyle(), UITableViewCellSeparatorStyle::None);
    EXPECT_EQ(table->visibleCells().size(), 3u);
    testing::expectFrame(*table, {0, 0, 375, 667});
    // The inset keeps the rows between the status and navigation bars (64) and the tab bar (49).
    EXPECT_EQ(table->contentInset(), (UIEdgeInsets{64, 0, 49, 0}));
    EXPECT_EQ(table->scrollIndicatorInsets(), (UIEdgeInsets{64, 0, 49, 0}));
    // The offset of -64 puts row 0 just under the navigation bar, at window y 64.
    EXPECT_EQ(table->contentOffset(), (CGPoint{0, -64}));
    EXPECT_EQ(rowInWindow(0).minY(), 64);

    // At the end of a long list the last row sits right above the tab bar.
    list->rowCount = 30;
    table->reloadData();
    // 30 rows of 60 points end at 1800; 1800 + 49 - 667 = 1182 is the offset at the very end, and
    // it puts row 29's bottom at 1800 - 1182 = 618, right on the tab bar.
    table->setContentOffset({0, 30 * 60 + 49 - 667});
    EXPECT_EQ(rowInWindow(29).maxY(), 667 - 49);
}

TEST_F(UITableViewControllerTest, OnlyTranslucentBarsHaveTheTableUnderThem) {
    struct Case {
        const char* name;
        bool navigationBarTranslucent;
        bool tabBarTranslucent;
        CGRect tableFrame;
        UIEdgeInsets insets;
    };
    // An opaque navigation bar moves the table to y 64 and shortens it to 603; an opaque tab bar
    // shortens it to 618; both together give 667 - 64 - 49 = 554. The inset is kept only for a bar
    // that stays translucent, so row 0 is at y 64 in every case.
    const Case cases[] = {
        {"both translucent", true, true, {0, 0, 375, 667}, {64, 0, 49, 0}},
        {"opaque navigation bar", false, true, {0, 64, 375, 603}, {0, 0, 49, 0}},
        {"opaque tab bar", true, false, {0, 0, 375, 618}, {64, 0, 0, 0}},
        {"both opaque", false, false, {0, 64, 375, 554}, {0, 0, 0, 0}},
    };
    // The cases run in turn on the same fixture, and each one sets both flags, so no case depends
    // on the one before.
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        navigation->navigationBar()->setTranslucent(row.navigationBarTranslucent);
        tabs->tabBar()->setTranslucent(row.tabBarTranslucent);
        window->layoutIfNeeded();
        testing::expectFrame(*list->tableView(), row.tableFrame);
        EXPECT_EQ(list->tableView()->contentInset(), row.insets);
        EXPECT_EQ(rowInWindow(0).minY(), 64);
    }
}

TEST_F(UITableViewControllerTest, WhatShowsThroughTheBarsIsTheTablesBackground) {
    list->tableView()->setBackgroundView(UIView::create());
    list->tableView()->backgroundView()->setBackgroundColor(UIColor::redColor());
    window->setBackgroundColor(UIColor::blueColor());
    // Clear bar tints let whatever is behind the bars show through. The sampling doubles the
    // points, so x 370 is pixel 740.
    navigation->navigationBar()->setBarTintColor(UIColor::clearColor());
    tabs->tabBar()->setBarTintColor(UIColor::clearColor());
    auto image = renderView(*window);
    ASSERT_TRUE(image);
    // These heights fall in the status bar, the navigation bar and the tab bar.
    for (CGFloat y : {10.0, 40.0, 660.0}) { // status bar, navigation bar, tab bar
        auto colour = image->cgImage()->colorAtPixel(2 * 370, int(2 * y));
        EXPECT_TRUE(colour.isApproximately(UIColor::redColor(), 0.02)) << y << ": " << colour.description();
    }

    // A row scrolled under the navigation bar still shows through it, but the bar takes the touch.
    list->tableView()->setContentOffset({0, 0});
    EXPECT_EQ(rowInWindow(0).minY(), 0);
    // Point y 40 is inside the navigation bar, so the bar takes the touch. Point y 100 is in row
    // 1, which spans 60 to 120 in the window.
    EXPECT_TRUE(window->hitTest({300, 40}, nullptr)->isDescendantOfView(navigation->navigationBar().get()));
    auto secondRow = list->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0));
    EXPECT_TRUE(window->hitTest({300, 100}, nullptr)->isDescendantOfView(secondRow.get()));
}

TEST_F(UITableViewControllerTest, ATapSelectsAndTheSelectionIsClearedWhenTheListComesBack) {
    tapRow(1);
    EXPECT_EQ(list->selected, std::vector<int>{1});
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    EXPECT_EQ(list->tableView()->indexPathForSelectedRow(), NSIndexPath::indexPathForRow(1, 0));

    // Coming back clears the selection, shows the tab bar again and restores the full-screen frame
    // with both insets.
    navigation->popViewControllerAnimated(true);
    window->layoutIfNeeded();
    EXPECT_FALSE(list->tableView()->indexPathForSelectedRow());
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    testing::expectFrame(*list->tableView(), {0, 0, 375, 667});
    EXPECT_EQ(list->tableView()->contentInset(), (UIEdgeInsets{64, 0, 49, 0}));
    EXPECT_EQ(rowInWindow(0).minY(), 64);
}

TEST_F(UITableViewControllerTest, AListPushedWithoutTheTabBarReachesTheBottomOfTheScreen) {
    auto pushed = ListController::create();
    // A list pushed while hiding the bottom bar keeps the top inset, but its bottom inset is 0.
    pushed->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(pushed, true);
    window->layoutIfNeeded();
    testing::expectFrame(*pushed->tableView(), {0, 0, 375, 667});
    EXPECT_EQ(pushed->tableView()->contentInset(), (UIEdgeInsets{64, 0, 0, 0}));
    EXPECT_EQ(pushed->tableView()->contentOffset(), (CGPoint{0, -64}));
}

} // namespace
} // namespace zembu
