#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UITableViewController.h"
#include "support/ViewFixture.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

// A list of three rows that pushes a plain screen when a row is tapped, as list screens do.
class ListController : public UITableViewController {
public:
    static std::shared_ptr<ListController> create() { return std::shared_ptr<ListController>(new ListController); }

    int tableView_numberOfRowsInSection(UITableView&, int) override { return 3; }
    std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView& table,
                                                                     const NSIndexPath& indexPath) override {
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell)
            cell = UITableViewCell::create(UITableViewCellStyle::Default, "Row");
        cell->textLabel()->setText("row " + std::to_string(indexPath.row()));
        return cell;
    }
    CGFloat tableView_heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 60; }
    void tableView_didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override {
        selected.push_back(indexPath.row());
        auto detail = UIViewController::create();
        detail->setHidesBottomBarWhenPushed(true);
        navigationController()->pushViewController(detail, true);
    }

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
        auto cell = list->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0));
        ASSERT_TRUE(cell);
        CGRect frame = cell->convertRect(cell->bounds(), nullptr);
        window->tap({frame.midX(), frame.midY()});
        window->layoutIfNeeded();
    }

    std::shared_ptr<ListController> list;
    std::shared_ptr<UINavigationController> navigation;
    std::shared_ptr<UITabBarController> tabs;
};

TEST_F(UITableViewControllerTest, TheViewIsATableThatAsksTheControllerAndSitsBetweenTheBars) {
    auto table = list->tableView();
    ASSERT_TRUE(table);
    EXPECT_EQ(list->view(), table);
    EXPECT_EQ(table->dataSource(), list);
    EXPECT_EQ(table->delegate(), list);
    EXPECT_EQ(table->separatorStyle(), UITableViewCellSeparatorStyle::None);
    EXPECT_EQ(table->visibleCells().size(), 3u);
    testing::expectFrame(*table, {0, 64, 375, 667 - 64 - 49});
}

TEST_F(UITableViewControllerTest, ATapSelectsAndTheSelectionIsClearedWhenTheListComesBack) {
    tapRow(1);
    EXPECT_EQ(list->selected, std::vector<int>{1});
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    EXPECT_EQ(list->tableView()->indexPathForSelectedRow(), NSIndexPath::indexPathForRow(1, 0));

    navigation->popViewControllerAnimated(true);
    window->layoutIfNeeded();
    EXPECT_FALSE(list->tableView()->indexPathForSelectedRow());
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    testing::expectFrame(*list->tableView(), {0, 64, 375, 667 - 64 - 49});
}

} // namespace
} // namespace zembu
