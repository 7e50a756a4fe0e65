#pragma once

#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/VisibleCells.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zembu {

class UITableView;

// What the table shows. Asked for counts and heights when the table (re)loads, and for a cell
// each time a row comes into view.
class UITableViewDataSource {
public:
    virtual int numberOfSectionsInTableView(UITableView& tableView) { return 1; }
    virtual int tableView_numberOfRowsInSection(UITableView& tableView, int section) = 0;
    // Typically a cell from `dequeueReusableCellWithIdentifier`, or a new one when that gives none.
    virtual std::shared_ptr<UITableViewCell> tableView_cellForRowAtIndexPath(UITableView& tableView,
                                                                             const NSIndexPath& indexPath) = 0;

protected:
    ~UITableViewDataSource() = default;
};

inline constexpr CGFloat UITableViewDefaultRowHeight = 44;

// Geometry and touches of the rows; also the table's scroll view delegate.
class UITableViewDelegate : public UIScrollViewDelegate {
public:
    virtual CGFloat tableView_heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
        return UITableViewDefaultRowHeight;
    }
    virtual CGFloat tableView_heightForHeaderInSection(UITableView& tableView, int section) { return 0; }
    // Asked when a header of some height comes into view.
    virtual std::shared_ptr<UIView> tableView_viewForHeaderInSection(UITableView& tableView, int section) {
        return nullptr;
    }
    // A row that does not highlight is not selected by a tap either.
    virtual bool tableView_shouldHighlightRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
        return true;
    }
    // A tap selected the row (not called for `selectRowAtIndexPath`).
    virtual void tableView_didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {}

protected:
    ~UITableViewDelegate() = default;
};

// Grouped tables are not served: every table of the app is plain.
enum class UITableViewStyle { Plain };

enum class UITableViewCellSeparatorStyle { None, SingleLine };

// A vertical list of sections of rows, in the plain style: the table header view, then each
// section's header and rows, then the table footer view, all as wide as the table. Only the rows
// in view have cells: a row that leaves the view hands its cell to the reuse queue of its
// identifier (cells without one are dropped), where `dequeueReusableCellWithIdentifier` finds it.
// Section headers scroll with their rows. A vertical drag moves the list and springs back even
// when all of it fits.
//
// Data source and delegate are held weakly. Counts and heights are read when the table first
// lays out and after `reloadData`, which also clears the selection; then the cells in view are
// asked for again. Cells, headers and the content size follow in the layout pass after every
// change of offset or size; a content size that shrank brings the offset back inside it first,
// so the footer shows after a reload to fewer rows. The queries below run that pass first.
//
// A finger on a row highlights it if the delegate lets it; when the finger lifts on the same row
// the row is unhighlighted, selected (the previous selection cleared) and the delegate told. A
// drag cancels the highlight instead. One row is selected at a time.
class UITableView : public UIScrollView {
public:
    static std::shared_ptr<UITableView> create(const CGRect& frame = {}, UITableViewStyle style = UITableViewStyle::Plain);
    std::string className() const override { return "UITableView"; }

    UITableViewStyle style() const { return m_style; }

    std::shared_ptr<UITableViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<UITableViewDataSource> dataSource);
    std::shared_ptr<UITableViewDelegate> delegate() const { return m_delegate.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<UITableViewDelegate> delegate);

    void reloadData();
    // A cell that left the view under `identifier`, or null when none is free.
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);

    // The cell of a row in view; null for a row out of view.
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(const NSIndexPath& indexPath);
    // The cells in view, in row order.
    std::vector<std::shared_ptr<UITableViewCell>> visibleCells();
    // The row under a point of the table's content; none between rows or outside them.
    std::optional<NSIndexPath> indexPathForRowAtPoint(CGPoint point);
    // A row's place in the table's content; empty for a row the table does not have.
    CGRect rectForRowAtIndexPath(const NSIndexPath& indexPath);

    std::optional<NSIndexPath> indexPathForSelectedRow() const { return m_selectedRow; }
    // Selects a row (its cell if in view), clearing the previous selection; tells no delegate.
    void selectRowAtIndexPath(const NSIndexPath& indexPath, bool animated);
    void deselectRowAtIndexPath(const NSIndexPath& indexPath, bool animated);

    // At the top of the content, as wide as the table, as high as its own frame.
    const std::shared_ptr<UIView>& tableHeaderView() const { return m_tableHeaderView; }
    void setTableHeaderView(std::shared_ptr<UIView> view);
    // Under the last section, as wide as the table, as high as its own frame.
    const std::shared_ptr<UIView>& tableFooterView() const { return m_tableFooterView; }
    void setTableFooterView(std::shared_ptr<UIView> view);
    // Behind everything, filling the table's visible area whatever the offset.
    const std::shared_ptr<UIView>& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<UIView> view);

    UITableViewCellSeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(UITableViewCellSeparatorStyle style);
    const UIColor& separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const UIColor& colour);

    void layoutSubviews() override;
    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override;

protected:
    UITableView(const CGRect& frame, UITableViewStyle style);

private:
    // Counts and heights of one section, in the sections' own coordinates (0 under the table header).
    struct Section {
        CGFloat top = 0;
        CGFloat headerHeight = 0;
        // Where each row ends, from the section's first row; the row count is the size.
        std::vector<CGFloat> rowEnds;
        CGFloat height() const { return headerHeight + (rowEnds.empty() ? 0 : rowEnds.back()); }
        CGFloat rowsTop() const { return top + headerHeight; }
    };

    void loadData();
    CGFloat tableHeaderHeight() const;
    CGFloat sectionsHeight() const;
    // The rows and section headers that meet [top, bottom) of the content, in order.
    void contentBetween(CGFloat top, CGFloat bottom, std::vector<NSIndexPath>& rows, std::vector<int>& headers) const;
    bool hasRow(const NSIndexPath& indexPath) const;
    CGRect rowRect(const NSIndexPath& indexPath) const;
    CGRect headerRect(int section) const;
    // Shows the cells and headers of what is in view now, and hands back those that left.
    void layoutVisibleContent();
    void showCell(const NSIndexPath& indexPath);
    void showHeader(int section);
    void updateSeparator(UITableViewCell& cell) const;
    void replaceSubview(std::shared_ptr<UIView>& slot, std::shared_ptr<UIView> view);

    UITableViewStyle m_style;
    std::weak_ptr<UITableViewDataSource> m_dataSource;
    std::weak_ptr<UITableViewDelegate> m_delegate;

    std::vector<Section> m_sections;
    bool m_needsReload = true;
    bool m_layingOut = false;
    VisibleCells<UITableViewCell> m_cells;
    std::map<int, std::shared_ptr<UIView>> m_visibleHeaders;

    std::optional<NSIndexPath> m_selectedRow;
    // The row under the finger while it is highlighted.
    std::optional<NSIndexPath> m_touchedRow;

    std::shared_ptr<UIView> m_tableHeaderView;
    std::shared_ptr<UIView> m_tableFooterView;
    std::shared_ptr<UIView> m_backgroundView;
    UITableViewCellSeparatorStyle m_separatorStyle = UITableViewCellSeparatorStyle::SingleLine;
    UIColor m_separatorColor{200.0 / 255, 199.0 / 255, 204.0 / 255, 1};
};

} // namespace zembu
