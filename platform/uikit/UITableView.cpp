/*
 * Draws a scrolling list of sections of rows. Setting a data source or delegate, or calling
 * reloadData, only marks the table stale; the next layout pass rebuilds each section's offsets
 * from the data source's counts and the delegate's heights. Each pass then uses two binary
 * searches to find the rows and section headers that overlap the visible bounds. It releases the
 * cells of rows that left before asking for new ones, and places the header, footer and background
 * views. Public queries run layoutIfNeeded first so they see current geometry. Touch handlers
 * track one highlighted row and turn a lift on that same row into a selection and a delegate call.
 */
#include "platform/uikit/UITableView.h"

#include "platform/foundation/Logger.h"

#include <algorithm>
#include <cmath>

namespace zembu {

// The table is owned by a shared_ptr from the start, which the weak_from_this calls in layout and
// touch handling depend on to find an owner.
std::shared_ptr<UITableView> UITableView::create(const CGRect& frame, UITableViewStyle style) {
    return std::shared_ptr<UITableView>(new UITableView(frame, style));
}

UITableView::UITableView(const CGRect& frame, UITableViewStyle style) : UIScrollView(frame), m_style(style) {
    setBackgroundColor(UIColor::whiteColor());
    // As on the phone, a list follows a vertical drag even when all of it fits.
    setAlwaysBounceVertical(true);
}

// The new source's counts are read in the next layout pass, not here.
void UITableView::setDataSource(std::weak_ptr<UITableViewDataSource> dataSource) {
    m_dataSource = std::move(dataSource);
    reloadData();
}

void UITableView::setDelegate(std::weak_ptr<UITableViewDelegate> delegate) {
    // The weak_ptr is handed to the scroll view before it is moved into m_delegate; the other
    // order would pass an empty pointer.
    UIScrollView::setDelegate(delegate);
    m_delegate = std::move(delegate);
    // Heights come from the delegate, so they must be read again.
    reloadData();
}

// The selection and the touched row are dropped because their index paths may not exist in the new
// data. Several calls before the next layout still cost a single load.
void UITableView::reloadData() {
    m_needsReload = true;
    m_selectedRow.reset();
    m_touchedRow.reset();
    setNeedsLayout();
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    return m_cells.dequeue(identifier);
}

// Without a data source the table is left with no sections. Negative counts and heights are
// clamped to zero, and without a delegate headers have no height and rows are 44 high. Example: a
// header of 20 and two rows of 44 give rowEnds {44, 88} and a height of 108, so the next section's
// top is 108.
void UITableView::loadData() {
    m_sections.clear();
    auto dataSource = m_dataSource.lock();
    if (!dataSource)
        return;
    auto delegate = m_delegate.lock();
    int sectionCount = std::max(0, dataSource->numberOfSectionsInTableView(*this));
    CGFloat top = 0;
    for (int index = 0; index < sectionCount; ++index) {
        Section section;
        section.top = top;
        if (delegate)
            section.headerHeight = std::max(CGFloat(0), delegate->tableView_heightForHeaderInSection(*this, index));
        int rowCount = std::max(0, dataSource->tableView_numberOfRowsInSection(*this, index));
        section.rowEnds.reserve(std::size_t(rowCount));
        CGFloat end = 0;
        for (int row = 0; row < rowCount; ++row) {
            auto indexPath = NSIndexPath::indexPathForRow(row, index);
            end += delegate ? std::max(CGFloat(0), delegate->tableView_heightForRowAtIndexPath(*this, indexPath))
                            : UITableViewDefaultRowHeight;
            section.rowEnds.push_back(end);
        }
        // Sections are stacked with no gaps and in order, which the partition_point search in
        // contentBetween relies on.
        top += section.height();
        m_sections.push_back(std::move(section));
    }
}

CGFloat UITableView::tableHeaderHeight() const { return m_tableHeaderView ? m_tableHeaderView->frame().height() : 0; }

CGFloat UITableView::sectionsHeight() const {
    // Because sections touch, the last one's bottom is the height of them all.
    return m_sections.empty() ? 0 : m_sections.back().top + m_sections.back().height();
}

void UITableView::contentBetween(CGFloat top, CGFloat bottom, std::vector<NSIndexPath>& rows, std::vector<int>& headers) const {
    // In the sections' own coordinates; sections and rows are sorted, so both searches halve.
    top -= tableHeaderHeight();
    bottom -= tableHeaderHeight();
    // This finds the first section whose bottom lies below top; sections above the range are
    // skipped without a scan.
    auto section = std::partition_point(m_sections.begin(), m_sections.end(),
                                        [top](const Section& section) { return section.top + section.height() <= top; });
    for (; section != m_sections.end() && section->top < bottom; ++section) {
        int sectionIndex = int(section - m_sections.begin());
        // Zero-height headers are never reported, so the delegate is never asked for their views.
        // The loop condition has already ensured the header starts before bottom.
        if (section->headerHeight > 0 && section->top + section->headerHeight > top)
            headers.push_back(sectionIndex);
        const auto& ends = section->rowEnds;
        // upper_bound yields the first row that ends strictly below top, so the range is
        // half-open. Example: with rowsTop 20, ends {44, 88} and top 64, the offset is 44, so row
        // 0 (ending at 64) is skipped and row 1 is the first row reported.
        for (auto end = std::upper_bound(ends.begin(), ends.end(), top - section->rowsTop()); end != ends.end(); ++end) {
            auto row = end - ends.begin();
            CGFloat start = row == 0 ? 0 : ends[std::size_t(row - 1)];
            if (section->rowsTop() + start >= bottom)
                break;
            rows.push_back(NSIndexPath::indexPathForRow(int(row), sectionIndex));
        }
    }
}

// Checks against the data loaded in the last pass, not against the data source.
bool UITableView::hasRow(const NSIndexPath& indexPath) const {
    return indexPath.section() >= 0 && std::size_t(indexPath.section()) < m_sections.size() && indexPath.row() >= 0 &&
           std::size_t(indexPath.row()) < m_sections[std::size_t(indexPath.section())].rowEnds.size();
}

CGRect UITableView::rowRect(const NSIndexPath& indexPath) const {
    if (!hasRow(indexPath))
        return {};
    const Section& section = m_sections[std::size_t(indexPath.section())];
    auto row = std::size_t(indexPath.row());
    CGFloat start = row == 0 ? 0 : section.rowEnds[row - 1];
    // Adds the table header height back to convert from section coordinates to content
    // coordinates.
    return {0, tableHeaderHeight() + section.rowsTop() + start, bounds().width(), section.rowEnds[row] - start};
}

// Does not check the index; callers pass only sections that contentBetween reported.
CGRect UITableView::headerRect(int section) const {
    const Section& entry = m_sections[std::size_t(section)];
    return {0, tableHeaderHeight() + entry.top, bounds().width(), entry.headerHeight};
}

void UITableView::layoutSubviews() {
    // The scroll view's own layout runs first, so cells are placed for the bounds it leaves.
    UIScrollView::layoutSubviews();
    layoutVisibleContent();
}

void UITableView::layoutVisibleContent() {
    // A data source that asks the table for its cells while it is handing them out finds them as
    // they are; it does not start another round.
    if (m_layingOut)
        return;
    // Data source and delegate callbacks may drop the last outside owner of the table; this
    // reference keeps it alive until the pass ends.
    auto keepAlive = weak_from_this().lock();
    m_layingOut = true;
    if (m_needsReload) {
        m_needsReload = false;
        // Releasing every cell before loadData lets cellForRowAtIndexPath dequeue the old cells
        // for the new data.
        m_cells.keepOnly({});
        for (auto& [section, header] : m_visibleHeaders)
            header->removeFromSuperview();
        m_visibleHeaders.clear();
        loadData();
    }

    CGFloat width = bounds().width();
    CGFloat headerHeight = tableHeaderHeight();
    CGFloat footerHeight = m_tableFooterView ? m_tableFooterView->frame().height() : 0;
    // Example: a table header of 50, sections totalling 300 and a footer of 40 put the footer at y
    // 350 and make the content 390 high.
    CGFloat footerTop = headerHeight + sectionsHeight();
    if (m_tableHeaderView)
        m_tableHeaderView->setFrame({0, 0, width, headerHeight});
    if (m_tableFooterView)
        m_tableFooterView->setFrame({0, footerTop, width, footerHeight});
    setContentSize({width, footerTop + footerHeight});
    // The bounds carry the scroll offset, so the background keeps covering the visible area as the
    // list scrolls.
    if (m_backgroundView)
        m_backgroundView->setFrame(bounds());

    std::vector<NSIndexPath> rows;
    std::vector<int> headers;
    contentBetween(bounds().minY(), bounds().maxY(), rows, headers);
    // Cells that left the view go back to the queue first, so that the rows coming in reuse them.
    m_cells.keepOnly(rows);
    // headers is in ascending section order as contentBetween builds it, which binary_search
    // requires.
    std::erase_if(m_visibleHeaders, [&](const auto& entry) {
        if (std::binary_search(headers.begin(), headers.end(), entry.first))
            return false;
        entry.second->removeFromSuperview();
        return true;
    });
    for (const auto& indexPath : rows)
        showCell(indexPath);
    for (int section : headers)
        showHeader(section);
    // The guard is lowered only here, after every cell and header of this pass has been placed.
    m_layingOut = false;
}

void UITableView::showCell(const NSIndexPath& indexPath) {
    // A row already in view is only reframed, because a width or height may have changed; the data
    // source is not asked again.
    if (auto shown = m_cells.find(indexPath)) {
        shown->setFrame(rowRect(indexPath));
        return;
    }
    auto dataSource = m_dataSource.lock();
    if (!dataSource)
        return;
    auto cell = dataSource->tableView_cellForRowAtIndexPath(*this, indexPath);
    // A null cell is logged and its row stays blank; it is asked for again in the next pass.
    if (!cell) {
        platformLog.error("the table's data source gave no cell for row " + indexPath.description());
        return;
    }
    cell->setFrame(rowRect(indexPath));
    // A reused cell may still carry another row's separator and selection, so both are synced to
    // this row.
    updateSeparator(*cell);
    bool selected = m_selectedRow == indexPath;
    if (cell->isSelected() != selected)
        cell->setSelected(selected, false);
    // A dequeued cell may still be a subview of the table, and is not added twice.
    if (cell->superview().get() != this)
        addSubview(cell);
    m_cells.show(indexPath, std::move(cell));
}

void UITableView::showHeader(int section) {
    if (auto shown = m_visibleHeaders.find(section); shown != m_visibleHeaders.end()) {
        shown->second->setFrame(headerRect(section));
        return;
    }
    auto delegate = m_delegate.lock();
    // Without a delegate, or when it returns null, nothing is recorded, so the header is asked for
    // again in each later pass while it stays in view.
    auto header = delegate ? delegate->tableView_viewForHeaderInSection(*this, section) : nullptr;
    if (!header)
        return;
    header->setFrame(headerRect(section));
    addSubview(header);
    m_visibleHeaders[section] = std::move(header);
}

void UITableView::updateSeparator(UITableViewCell& cell) const {
    // Any style other than SingleLine passes nullopt, which makes the cell remove its line.
    cell.setSeparatorColor(m_separatorStyle == UITableViewCellSeparatorStyle::SingleLine ? std::optional(m_separatorColor)
                                                                                         : std::nullopt);
}

std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(const NSIndexPath& indexPath) {
    layoutIfNeeded();
    return m_cells.find(indexPath);
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells() {
    layoutIfNeeded();
    return m_cells.all();
}

// The range from y to the next representable value above it matches only the row containing y, so
// a point exactly on a boundary belongs to the lower row. Headers and the x coordinate are
// ignored.
std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint point) {
    layoutIfNeeded();
    std::vector<NSIndexPath> rows;
    std::vector<int> headers;
    contentBetween(point.y, std::nextafter(point.y, point.y + 1), rows, headers);
    if (rows.empty())
        return std::nullopt;
    return rows.front();
}

CGRect UITableView::rectForRowAtIndexPath(const NSIndexPath& indexPath) {
    layoutIfNeeded();
    return rowRect(indexPath);
}

void UITableView::selectRowAtIndexPath(const NSIndexPath& indexPath, bool animated) {
    // Layout runs first so that hasRow sees current data after a pending reload.
    layoutIfNeeded();
    if (!hasRow(indexPath)) {
        platformLog.error("the table has no row " + indexPath.description() + " to select");
        return;
    }
    // The old row is deselected with the same animated flag. Selecting the selected row again
    // keeps it selected without deselecting it first.
    if (m_selectedRow && *m_selectedRow != indexPath)
        deselectRowAtIndexPath(*m_selectedRow, animated);
    m_selectedRow = indexPath;
    // A row out of view has no cell; showCell applies the selection when the row scrolls in.
    if (auto cell = m_cells.find(indexPath))
        cell->setSelected(true, animated);
}

void UITableView::deselectRowAtIndexPath(const NSIndexPath& indexPath, bool animated) {
    // Asking to deselect a row that is not the selected one does nothing.
    if (m_selectedRow != indexPath)
        return;
    m_selectedRow.reset();
    if (auto cell = m_cells.find(indexPath))
        cell->setSelected(false, animated);
}

// The same view passed again is a no-op. Otherwise the old view leaves, the new one is added, and
// a layout is requested to frame it and recompute the content size.
void UITableView::replaceSubview(std::shared_ptr<UIView>& slot, std::shared_ptr<UIView> view) {
    if (slot == view)
        return;
    if (slot)
        slot->removeFromSuperview();
    slot = std::move(view);
    if (slot)
        addSubview(slot);
    setNeedsLayout();
}

void UITableView::setTableHeaderView(std::shared_ptr<UIView> view) { replaceSubview(m_tableHeaderView, std::move(view)); }

void UITableView::setTableFooterView(std::shared_ptr<UIView> view) { replaceSubview(m_tableFooterView, std::move(view)); }

void UITableView::setBackgroundView(std::shared_ptr<UIView> view) {
    replaceSubview(m_backgroundView, std::move(view));
    // replaceSubview added the view on top; it is moved to index 0 so that it sits behind the
    // cells and headers.
    if (m_backgroundView)
        insertSubview(m_backgroundView, 0);
}

// Cells in view are updated at once; later cells get the style in showCell.
void UITableView::setSeparatorStyle(UITableViewCellSeparatorStyle style) {
    m_separatorStyle = style;
    for (const auto& cell : m_cells.all())
        updateSeparator(*cell);
}

void UITableView::setSeparatorColor(const UIColor& colour) {
    m_separatorColor = colour;
    for (const auto& cell : m_cells.all())
        updateSeparator(*cell);
}

void UITableView::touchesBegan(const UITouchSet& touches, const UIEvent&) {
    m_touchedRow.reset();
    // Any earlier touched row is forgotten first. Only the first touch of the set is used.
    if (touches.empty())
        return;
    // indexPathForRowAtPoint may run a layout pass, which calls back into the data source.
    auto keepAlive = weak_from_this().lock();
    auto indexPath = indexPathForRowAtPoint(touches.front()->locationInView(this));
    if (!indexPath)
        return;
    if (auto delegate = m_delegate.lock(); delegate && !delegate->tableView_shouldHighlightRowAtIndexPath(*this, *indexPath))
        return;
    m_touchedRow = indexPath;
    if (auto cell = cellForRowAtIndexPath(*indexPath))
        cell->setHighlighted(true, false);
}

// The row is copied before touchesCancelled resets m_touchedRow and unhighlights it. The tap
// selects only if the finger lifts over that same row.
void UITableView::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
    if (!m_touchedRow)
        return;
    auto keepAlive = weak_from_this().lock();
    NSIndexPath indexPath = *m_touchedRow;
    touchesCancelled(touches, event);
    if (touches.empty() || indexPathForRowAtPoint(touches.front()->locationInView(this)) != indexPath)
        return;
    selectRowAtIndexPath(indexPath, false);
    if (auto delegate = m_delegate.lock())
        delegate->tableView_didSelectRowAtIndexPath(*this, indexPath);
}

// A highlighted row that has scrolled out of view has no cell, and is only forgotten.
void UITableView::touchesCancelled(const UITouchSet&, const UIEvent&) {
    if (!m_touchedRow)
        return;
    auto indexPath = *m_touchedRow;
    m_touchedRow.reset();
    if (auto cell = cellForRowAtIndexPath(indexPath))
        cell->setHighlighted(false, false);
}

} // namespace zembu
