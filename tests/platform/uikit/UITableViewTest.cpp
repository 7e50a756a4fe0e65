/*
 * Tests UITableView on its own. It checks how the header, section headers, rows and footer are
 * placed from the delegate's heights, that only rows in view are asked for, and that cells are
 * reused while scrolling. It also checks reload, where the offset ends up after a reload, the
 * order of highlight and selection on a tap, dragging, where the background view goes, and how
 * separators and the chevron are drawn. Rows is both data source and delegate, and it writes each
 * question into one log. Each LoggingCell writes into that same log, so the tests compare one
 * ordered record.
 */
#include "platform/graphics/CGImage.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/ViewRenderer.h"
#include "support/ViewFixture.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace zembu {
namespace {

using testing::expectFrame;

// A cell that writes down what the table does to it.
class LoggingCell : public UITableViewCell {
public:
    // The constructor is private, so cells are made only here and owned by a shared_ptr.
    static std::shared_ptr<LoggingCell> create(std::vector<std::string>& log) {
        return std::shared_ptr<LoggingCell>(new LoggingCell(log));
    }
    // The base is called first, and the entry uses the cell's current `text`, so each entry names
    // the row the cell shows at that moment.
    void setHighlighted(bool highlighted, bool animated) override {
        UITableViewCell::setHighlighted(highlighted, animated);
        m_log.push_back(text + (highlighted ? " highlighted" : " unhighlighted"));
    }
    void setSelected(bool selected, bool animated) override {
        UITableViewCell::setSelected(selected, animated);
        m_log.push_back(text + (selected ? " selected" : " deselected"));
    }

    std::string text;

private:
    explicit LoggingCell(std::vector<std::string>& log)
        : UITableViewCell(UITableViewCellStyle::Default, "LoggingCell"), m_log(log) {}
    // Held by reference: the vector must outlive every cell that writes into it.
    std::vector<std::string>& m_log;
};

// Sections of rows with heights per row and header heights per section, in a table of its own.
class Rows : public UITableViewDataSource, public UITableViewDelegate {
public:
    // A header height of 0 means the table asks for no header view for that section, as the first
    // test's log shows.
    struct Section {
        CGFloat headerHeight = 0;
        std::vector<CGFloat> rowHeights;
    };

    int numberOfSectionsInTableView(UITableView&) override {
        log.push_back("sections");
        return int(sections.size());
    }
    int tableView_numberOfRowsInSection(UITableView&, int section) override {
        log.push_back("rows in " + std::to_string(section));
        // The vector index is not checked; the section number comes from the table.
        return int(sections[std::size_t(section)].rowHeights.size());
    }
    CGFloat tableView_heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override {
        return sections[std::size_t(indexPath.section())].rowHeights[std::size_t(indexPath.row())];
    }
    CGFloat tableView_heightForHeaderInSection(UITableView&, int section) override {
        return sections[std::size_t(section)].headerHeight;
    }
    std::shared_ptr<UIView> tableView_viewForHeaderInSection(UITableView&, int section) override {
        log.push_back("header " + std::to_string(section));
        auto header = UIView::create();
        // The tag 100 + section lets tests find a section's header with viewWithTag.
        header->setTag(100 + section);
        return header;
    }
    std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView& tableView,
                                                                     const NSIndexPath& indexPath) override {
        log.push_back("cell " + name(indexPath));
        // The cast gives null if the reused cell is not a LoggingCell, and then a new cell is
        // made; cellsMade counts only new cells.
        auto cell = std::dynamic_pointer_cast<LoggingCell>(tableView.dequeueReusableCellWithIdentifier("LoggingCell"));
        if (!cell) {
            cell = LoggingCell::create(log);
            ++cellsMade;
        }
        cell->text = name(indexPath);
        return cell;
    }
    bool tableView_shouldHighlightRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override {
        // The default of row -1 in section -1 matches no real row, so every row can highlight
        // until a test sets this.
        return !(indexPath == unhighlightable);
    }
    void tableView_didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override {
        log.push_back("did select " + name(indexPath));
        if (onSelect)
            onSelect(tableView, indexPath);
    }

    static std::string name(const NSIndexPath& indexPath) {
        return std::to_string(indexPath.section()) + "-" + std::to_string(indexPath.row());
    }

    std::vector<Section> sections;
    std::vector<std::string> log;
    int cellsMade = 0;
    NSIndexPath unhighlightable = NSIndexPath::indexPathForRow(-1, -1);
    std::function<void(UITableView&, const NSIndexPath&)> onSelect;
};

class UITableViewTest : public testing::ViewFixture {
protected:
    // A full-screen table of `sections`, laid out.
    std::shared_ptr<UITableView> makeTable(std::vector<Rows::Section> sections) {
        rows->sections = std::move(sections);
        auto table = UITableView::create(window->bounds());
        table->setDataSource(rows);
        table->setDelegate(rows);
        window->addSubview(table);
        window->layoutIfNeeded();
        return table;
    }

    static std::vector<std::string> texts(UITableView& table) {
        std::vector<std::string> shown;
        for (const auto& cell : table.visibleCells())
            shown.push_back(std::static_pointer_cast<LoggingCell>(cell)->text);
        return shown;
    }

    // A tap at the middle of a row, through the window.
    void tapRow(UITableView& table, const NSIndexPath& indexPath) {
        // The middle of the row rect, converted from table content coordinates to window points.
        window->tap(table.convertPoint(table.rectForRowAtIndexPath(indexPath).center(), nullptr));
    }

    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
};

TEST_F(UITableViewTest, PlacesHeaderSectionsRowsAndFooterAndAsksForVisibleRowsOnly) {
    // Traced: the 10-point header; section 0's header at 10 to 30; rows at 30, 130 and 230, ending
    // at 330; section 1 has no header, with rows at 330 and 390; section 2's header at 450 to 480;
    // then 20 rows of 50 from 480, ending at 1480 where the footer starts. 1480 + 69 = 1549 is the
    // content height.
    rows->sections = {{20, {100, 100, 100}}, {0, {60, 60}}, {30, std::vector<CGFloat>(20, 50)}};
    auto table = UITableView::create(window->bounds());
    auto header = UIView::create({0, 0, 1, 10});
    auto footer = UIView::create({0, 0, 1, 69});
    table->setTableHeaderView(header);
    table->setTableFooterView(footer);
    table->setDataSource(rows);
    table->setDelegate(rows);
    window->addSubview(table);
    EXPECT_TRUE(rows->log.empty()); // nothing is asked before the table lays out

    window->layoutIfNeeded();
    // The counts come first, then cells in order for the rows in view only (section 2's rows 0 to
    // 3 start at 480, 530, 580 and 630), then the headers. Section 1 is never asked for a header.
    EXPECT_EQ(rows->log, (std::vector<std::string>{"sections", "rows in 0", "rows in 1", "rows in 2", "cell 0-0",
                                                   "cell 0-1", "cell 0-2", "cell 1-0", "cell 1-1", "cell 2-0", "cell 2-1",
                                                   "cell 2-2", "cell 2-3", "header 0", "header 2"}));
    expectFrame(*header, {0, 0, 375, 10});
    expectFrame(*table->viewWithTag(100), {0, 10, 375, 20});
    expectFrame(*table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)), {0, 30, 375, 100});
    expectFrame(*table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(2, 0)), {0, 230, 375, 100});
    expectFrame(*table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 1)), {0, 390, 375, 60});
    expectFrame(*table->viewWithTag(102), {0, 450, 375, 30});
    expectFrame(*table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(3, 2)), {0, 630, 375, 50});
    EXPECT_FALSE(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(4, 2))); // starts at 680, below 667
    expectFrame(*footer, {0, 1480, 375, 69});
    EXPECT_EQ(table->contentSize(), (CGSize{375, 1549}));

    // At the bottom only the last rows and the footer show; the first header has gone.
    rows->log.clear();
    // An offset of 1549 - 667 = 882 shows 882 to 1549. Row 2-8 spans 880 to 930 and is just in
    // view, and 2-19 ends at the footer.
    table->setContentOffset({0, 1549 - 667});
    EXPECT_EQ(texts(*table), (std::vector<std::string>{"2-8", "2-9", "2-10", "2-11", "2-12", "2-13", "2-14", "2-15",
                                                        "2-16", "2-17", "2-18", "2-19"}));
    EXPECT_FALSE(table->viewWithTag(100));
    // After scrolling, the table asks straight for the first new cell, without counting sections
    // or rows again.
    EXPECT_EQ(rows->log.front(), "cell 2-8");
}

TEST_F(UITableViewTest, ScrollingAThousandRowsReusesAboutAScreenfulOfCells) {
    auto table = makeTable({{0, std::vector<CGFloat>(1000, 44)}});
    EXPECT_FALSE(table->dequeueReusableCellWithIdentifier("LoggingCell")); // none free yet
    // 667 / 44 is about 15.2, so at offset 0 rows 0 to 15 are in view, 16 cells.
    EXPECT_EQ(rows->cellsMade, 16); // 667 / 44, the last one partly in view

    std::set<UITableViewCell*> seen;
    // Steps one screen at a time through 1000 rows of 44, which is 44000 points of content.
    for (CGFloat offset = 0; offset <= 44000 - 667; offset += 667) {
        table->setContentOffset({0, offset});
        auto cells = table->visibleCells();
        ASSERT_FALSE(cells.empty());
        for (const auto& cell : cells) {
            EXPECT_TRUE(cell->frame().intersects(table->bounds())) << cell->description();
            EXPECT_EQ(cell->superview(), table);
            seen.insert(cell.get());
        }
    }
    // At most one cell more than a screenful is ever made, for a row partly in view at each end.
    EXPECT_LE(rows->cellsMade, 17);
    // Every cell that was made appeared in view at some offset.
    EXPECT_EQ(int(seen.size()), rows->cellsMade);

    // The cell of the row that scrolled out is handed back for the row that came in.
    table->setContentOffset({0, 0});
    auto first = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
    // Scrolling by 44 takes row 0 (0 to 44) out of view and brings in row 16 (704 to 748), which
    // gets row 0's cell.
    table->setContentOffset({0, 44});
    EXPECT_FALSE(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0)));
    EXPECT_EQ(table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(16, 0)), first);
    EXPECT_EQ(std::static_pointer_cast<LoggingCell>(first)->text, "0-16");
    expectFrame(*first, {0, 704, 375, 44});
    // An identifier no cell was made with gives nothing.
    EXPECT_FALSE(table->dequeueReusableCellWithIdentifier("Other"));
}

TEST_F(UITableViewTest, ReloadAsksAgainReusesTheCellsAndClearsTheSelection) {
    auto table = makeTable({{0, {100, 100, 100}}});
    table->selectRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0), false);
    rows->sections[0].rowHeights = {50, 50};
    rows->log.clear();
    table->reloadData();
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_EQ(texts(*table), (std::vector<std::string>{"0-0", "0-1"}));
    // Still three cells made: the reload reuses them.
    EXPECT_EQ(rows->cellsMade, 3);
    // The cell that showed the selected row comes back unselected.
    EXPECT_EQ(rows->log, (std::vector<std::string>{"sections", "rows in 0", "cell 0-0", "cell 0-1", "0-1 deselected"}));
    expectFrame(*table->visibleCells()[1], {0, 50, 375, 50});
}

TEST_F(UITableViewTest, AReloadToFewerRowsAfterScrollingToTheEndShowsTheFooter) {
    rows->sections = {{0, std::vector<CGFloat>(30, 100)}};
    auto table = UITableView::create(window->bounds());
    auto footer = UIView::create({0, 0, 1, 69});
    table->setTableHeaderView(UIView::create({0, 0, 1, 10}));
    table->setTableFooterView(footer);
    table->setContentInset({64, 0, 49, 0}); // under a navigation bar and a tab bar
    table->setDataSource(rows);
    table->setDelegate(rows);
    window->addSubview(table);
    window->layoutIfNeeded();
    // 10 + 3000 + 69 = 3079 points of content, plus the 49-point bottom inset, minus the 667-point
    // view gives 2461, the end of the list.
    table->setContentOffset({0, 10 + 3000 + 69 + 49 - 667}); // the end of the list

    for (int rowCount : {3, 0}) {
        SCOPED_TRACE(std::to_string(rowCount) + " rows");
        rows->sections[0].rowHeights.assign(std::size_t(rowCount), 100);
        table->reloadData();
        window->layoutIfNeeded();
        // After shrinking, the content fits, so the offset goes back to -64, the top inset.
        EXPECT_EQ(table->contentOffset(), (CGPoint{0, -64}));
        EXPECT_EQ(int(table->visibleCells().size()), rowCount);
        CGRect shown = footer->convertRect(footer->bounds(), nullptr);
        // The footer sits under the 64-point inset, the 10-point header and 100 points per
        // remaining row.
        EXPECT_EQ(shown, (CGRect{0, 64 + 10 + 100.0 * rowCount, 375, 69}));

        // A drag moves even a list that fits, and it springs back.
        window->touchDown({100, 300});
        window->touchMove({100, 400});
        // The finger moved 100 points but the offset moved 50, from -64 to -114.
        EXPECT_EQ(table->contentOffset(), (CGPoint{0, -114}));
        window->touchUp({100, 400});
        // Releasing springs back to the top inset.
        EXPECT_EQ(table->contentOffset(), (CGPoint{0, -64}));
    }
}

TEST_F(UITableViewTest, TapHighlightsOnTouchDownThenSelectsOnRelease) {
    auto table = makeTable({{0, {60, 60, 60, 60}}});
    rows->unhighlightable = NSIndexPath::indexPathForRow(3, 0);
    // The middle of row 1, in window points.
    CGPoint row1 = table->convertPoint(table->rectForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)).center(), nullptr);
    rows->log.clear();

    window->touchDown(row1);
    // Touching down only highlights; nothing is selected yet.
    EXPECT_EQ(rows->log, (std::vector<std::string>{"0-1 highlighted"}));
    window->touchUp(row1);
    // On release the row unhighlights, is selected, and only then is the delegate told.
    EXPECT_EQ(rows->log, (std::vector<std::string>{"0-1 highlighted", "0-1 unhighlighted", "0-1 selected", "did select 0-1"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), NSIndexPath::indexPathForRow(1, 0));

    // Another row takes the selection over.
    rows->log.clear();
    tapRow(*table, NSIndexPath::indexPathForRow(2, 0));
    // The old row is deselected after the new one unhighlights and before it is selected.
    EXPECT_EQ(rows->log, (std::vector<std::string>{"0-2 highlighted", "0-2 unhighlighted", "0-1 deselected",
                                                   "0-2 selected", "did select 0-2"}));

    // The delegate deselects right away, as list screens do.
    rows->onSelect = [](UITableView& tableView, const NSIndexPath& indexPath) { tableView.deselectRowAtIndexPath(indexPath, true); };
    rows->log.clear();
    tapRow(*table, NSIndexPath::indexPathForRow(0, 0));
    EXPECT_EQ(rows->log, (std::vector<std::string>{"0-0 highlighted", "0-0 unhighlighted", "0-2 deselected", "0-0 selected",
                                                   "did select 0-0", "0-0 deselected"}));
    EXPECT_FALSE(table->indexPathForSelectedRow());

    // A row that must not highlight is not selected either; a finger that leaves its row selects nothing.
    rows->log.clear();
    tapRow(*table, NSIndexPath::indexPathForRow(3, 0));
    // Row 3 refuses highlighting, so the tap logs nothing and reaches no didSelect.
    EXPECT_TRUE(rows->log.empty());
    window->touchDown(row1);
    // Released 60 points lower, in row 2: the highlight is withdrawn and nothing is selected.
    window->touchUp({row1.x, row1.y + 60});
    EXPECT_EQ(rows->log, (std::vector<std::string>{"0-1 highlighted", "0-1 unhighlighted"}));
}

TEST_F(UITableViewTest, DragCancelsTheHighlightAndScrollsUnlessScrollingIsOff) {
    auto table = makeTable({{0, std::vector<CGFloat>(30, 60)}});
    rows->log.clear();
    // With 60-point rows, y 300 is the top of row 5.
    window->touchDown({100, 300});
    window->touchMove({100, 250});
    window->touchMove({100, 200});
    window->touchUp({100, 200});
    EXPECT_EQ(rows->log, (std::vector<std::string>{"0-5 highlighted", "0-5 unhighlighted"}));
    // Within the content the offset follows the finger fully: up 100 points gives an offset of
    // 100.
    EXPECT_EQ(table->contentOffset(), (CGPoint{0, 100}));

    table->setScrollEnabled(false);
    rows->log.clear();
    window->touchDown({100, 300});
    window->touchMove({100, 200});
    window->touchUp({100, 200});
    // With scrolling off, the same drag leaves the offset where it was.
    EXPECT_EQ(table->contentOffset(), (CGPoint{0, 100}));
}

TEST_F(UITableViewTest, BackgroundViewStaysBehindAndInViewWhileTheRowsScroll) {
    auto table = makeTable({{0, std::vector<CGFloat>(30, 60)}});
    auto background = UIView::create();
    table->setBackgroundView(background);
    table->setContentOffset({0, 500});
    window->layoutIfNeeded();
    // The background is the first subview, behind the rows, and its origin follows the 500-point
    // offset, so it stays in view.
    EXPECT_EQ(table->subviews().front(), background);
    expectFrame(*background, {0, 500, 375, 667});
}

TEST_F(UITableViewTest, DrawsSeparatorsInTheirColourAndTheDisclosureChevron) {
    // Only a data source is set, with no delegate for heights, and the separator at 43.5 shows row
    // 0 ending at 44 points.
    struct Plain : UITableViewDataSource {
        int tableView_numberOfRowsInSection(UITableView&, int) override { return 2; }
        std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override {
            auto cell = UITableViewCell::create();
            cell->textLabel()->setText("Row");
            if (indexPath.row() == 0)
                cell->setAccessoryType(UITableViewCellAccessoryType::DisclosureIndicator);
            return cell;
        }
    };
    auto dataSource = std::make_shared<Plain>();
    auto table = UITableView::create({0, 0, 100, 100});
    table->setDataSource(dataSource);
    table->setSeparatorColor(UIColor::redColor());
    auto image = renderView(*table);
    ASSERT_TRUE(image);
    // The render is sampled at two pixels per point.
    auto at = [&](CGFloat x, CGFloat y) { return image->cgImage()->colorAtPixel(int(x * 2), int(y * 2)); };
    // The separator: the last half point of row 0, from 15 points in to the right edge.
    EXPECT_TRUE(at(50, 43.5).isApproximately(UIColor::redColor(), 0.02)) << at(50, 43.5).description();
    // x 5 is inside the 15-point start of the separator, so the background shows white there.
    EXPECT_TRUE(at(5, 43.5).isApproximately(UIColor::whiteColor(), 0.02));
    // The chevron: grey at its tip, 15 points from the right edge, in the row's middle; none on row 1.
    EXPECT_LT(at(83, 22).red(), 0.9);
    // Row 1 has no accessory, so the same spot in it is white.
    EXPECT_TRUE(at(83, 66).isApproximately(UIColor::whiteColor(), 0.02));
    auto cell = table->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(0, 0));
    // 100 - 15 - 8 - 10 = 67 points left for the content view beside the chevron.
    EXPECT_EQ(cell->contentView()->frame().width(), 100 - 15 - 8 - 10);

    table->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
    image = renderView(*table);
    // With the style set to None, the separator spot is white.
    EXPECT_TRUE(at(50, 43.5).isApproximately(UIColor::whiteColor(), 0.02));
}

} // namespace
} // namespace zembu
