/*
 * Runs a collection view. The data source's counts are read lazily in the layout pass, and the
 * flow layout turns them into frames. Only items that meet the bounds get cells; those cells are
 * kept in `m_cells` and made through the factories registered by identifier. `reloadData` only
 * marks the view, and `layoutVisibleContent` does the actual reload; queries reach it through
 * `layoutIfNeeded`. Selection and the touched item are held as index paths, so they outlast the
 * recycling of cells. Touches map a point to an item through the layout, highlight its cell, and
 * on lift select it and tell the delegate.
 */
#include "platform/uikit/UICollectionView.h"

#include "platform/foundation/Logger.h"

#include <algorithm>

namespace zembu {

std::shared_ptr<UICollectionView> UICollectionView::create(const CGRect& frame,
                                                           std::shared_ptr<UICollectionViewFlowLayout> layout) {
    return std::shared_ptr<UICollectionView>(new UICollectionView(frame, std::move(layout)));
}

UICollectionView::UICollectionView(const CGRect& frame, std::shared_ptr<UICollectionViewFlowLayout> layout)
    : UIScrollView(frame), m_layout(std::move(layout)) {
    // A null layout would be dereferenced in every layout pass and query, so one is always
    // supplied here.
    if (!m_layout) {
        platformLog.error("a collection view needs a layout; it gets a flow layout with the default settings");
        m_layout = UICollectionViewFlowLayout::create();
    }
    setBackgroundColor(UIColor::blackColor());
}

void UICollectionView::setDataSource(std::weak_ptr<UICollectionViewDataSource> dataSource) {
    m_dataSource = std::move(dataSource);
    // Counts from a previous source are dropped; the next layout pass reads them from this one.
    reloadData();
}

void UICollectionView::setDelegate(std::weak_ptr<UICollectionViewDelegate> delegate) {
    // Called before the move below, which empties `delegate`; the same object also hears the
    // scroll view's events.
    UIScrollView::setDelegate(delegate);
    m_delegate = std::move(delegate);
}

void UICollectionView::registerClass(CellFactory factory, const std::string& identifier) {
    // Registering an identifier again replaces its earlier factory.
    m_factories[identifier] = std::move(factory);
}

std::shared_ptr<UICollectionViewCell> UICollectionView::dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                                              const NSIndexPath& indexPath) {
    // A queued cell comes first; a new one is made only when none is waiting under this
    // identifier. A reused cell keeps its old frame until `showCell` sets it.
    if (auto cell = m_cells.dequeue(identifier))
        return cell;
    auto factory = m_factories.find(identifier);
    if (factory == m_factories.end()) {
        platformLog.error("no cell class is registered for the reuse identifier '" + identifier + "'");
        return nullptr;
    }
    // The factory gets the item's frame from the layout as last prepared, which is empty for an
    // item the layout does not have.
    auto cell = factory->second(m_layout->frameForItemAtIndexPath(indexPath));
    if (cell)
        cell->m_reuseIdentifier = identifier;
    return cell;
}

void UICollectionView::reloadData() {
    // Only marks the view. Counts are read again in the next layout pass. Selection and touch are
    // dropped because their index paths may no longer exist.
    m_needsReload = true;
    m_selectedItem.reset();
    m_touchedItem.reset();
    setNeedsLayout();
}

void UICollectionView::loadData() {
    // Cleared first, so with no data source, or one that is gone, the view has no items; negative
    // counts become zero.
    m_itemCounts.clear();
    auto dataSource = m_dataSource.lock();
    if (!dataSource)
        return;
    int sections = std::max(0, dataSource->numberOfSectionsInCollectionView(*this));
    for (int section = 0; section < sections; ++section)
        m_itemCounts.push_back(std::max(0, dataSource->collectionView_numberOfItemsInSection(*this, section)));
}

bool UICollectionView::hasItem(const NSIndexPath& indexPath) const {
    // Checks against the counts of the last load, not the data source's current answers.
    return indexPath.section() >= 0 && std::size_t(indexPath.section()) < m_itemCounts.size() && indexPath.item() >= 0 &&
           indexPath.item() < m_itemCounts[std::size_t(indexPath.section())];
}

void UICollectionView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    layoutVisibleContent();
}

void UICollectionView::layoutVisibleContent() {
    // A data source that asks for cells while they are being handed out finds them as they are.
    if (m_layingOut)
        return;
    // Holds the view alive while data source callbacks run, in case one of them releases it.
    auto keepAlive = weak_from_this().lock();
    m_layingOut = true;
    if (m_needsReload) {
        m_needsReload = false;
        // An empty list keeps no cell, so on reload every item in view is asked for again.
        m_cells.keepOnly({});
        loadData();
    }
    // Recomputed on every pass, so changes to the layout's settings or the view's width take
    // effect here.
    m_layout->prepareLayout(bounds().width(), m_itemCounts);
    setContentSize(m_layout->collectionViewContentSize());

    auto items = m_layout->indexPathsForItemsInRect(bounds());
    // Cells that left the view go back to the queue first, so that the items coming in reuse them.
    m_cells.keepOnly(items);
    for (const auto& indexPath : items)
        showCell(indexPath);
    m_layingOut = false;
}

void UICollectionView::showCell(const NSIndexPath& indexPath) {
    // A cell already in view is only moved; the data source is asked only for items that have just
    // come into view.
    CGRect frame = m_layout->frameForItemAtIndexPath(indexPath);
    if (auto shown = m_cells.find(indexPath)) {
        shown->setFrame(frame);
        return;
    }
    auto dataSource = m_dataSource.lock();
    if (!dataSource)
        return;
    auto cell = dataSource->collectionView_cellForItemAtIndexPath(*this, indexPath);
    if (!cell) {
        platformLog.error("the collection view's data source gave no cell for item " + indexPath.description());
        return;
    }
    cell->setFrame(frame);
    // A reused cell may still show the selection of the item it held before, so it is set from
    // `m_selectedItem`. It is only called when the value differs.
    bool selected = m_selectedItem == indexPath;
    if (cell->isSelected() != selected)
        cell->setSelected(selected);
    // A reused cell may already be a subview of this view, so it is added only when it is not.
    if (cell->superview().get() != this)
        addSubview(cell);
    m_cells.show(indexPath, std::move(cell));
}

std::shared_ptr<UICollectionViewCell> UICollectionView::cellForItemAtIndexPath(const NSIndexPath& indexPath) {
    // Runs any pending layout first, so the answer matches the current offset and data.
    layoutIfNeeded();
    return m_cells.find(indexPath);
}

std::vector<std::shared_ptr<UICollectionViewCell>> UICollectionView::visibleCells() {
    layoutIfNeeded();
    return m_cells.all();
}

std::optional<NSIndexPath> UICollectionView::indexPathForItemAtPoint(CGPoint point) {
    layoutIfNeeded();
    // The layout lists the items that meet a tiny rectangle at the point. `contains` then keeps
    // only an item that covers the point, so a point in the spacing finds none, e.g. x 55 between
    // frames 0–50 and 60–110.
    for (const auto& indexPath : m_layout->indexPathsForItemsInRect({point, {1e-6, 1e-6}})) {
        if (m_layout->frameForItemAtIndexPath(indexPath).contains(point))
            return indexPath;
    }
    return std::nullopt;
}

std::vector<NSIndexPath> UICollectionView::indexPathsForSelectedItems() const {
    return m_selectedItem ? std::vector<NSIndexPath>{*m_selectedItem} : std::vector<NSIndexPath>{};
}

void UICollectionView::selectItemAtIndexPath(const NSIndexPath& indexPath, bool animated) {
    // Laying out first reloads any pending data, so `hasItem` checks fresh counts.
    layoutIfNeeded();
    if (!hasItem(indexPath)) {
        platformLog.error("the collection view has no item " + indexPath.description() + " to select");
        return;
    }
    // The old item is cleared through deselect so its cell, if in view, loses the selected look; a
    // cell out of view gets its state from `showCell` when it returns.
    if (m_selectedItem && *m_selectedItem != indexPath)
        deselectItemAtIndexPath(*m_selectedItem, animated);
    m_selectedItem = indexPath;
    if (auto cell = m_cells.find(indexPath))
        cell->setSelected(true);
}

void UICollectionView::deselectItemAtIndexPath(const NSIndexPath& indexPath, bool) {
    // Only the selected item can be deselected; any other path, or no selection, does nothing.
    if (m_selectedItem != indexPath)
        return;
    m_selectedItem.reset();
    if (auto cell = m_cells.find(indexPath))
        cell->setSelected(false);
}

void UICollectionView::touchesBegan(const UITouchSet& touches, const UIEvent&) {
    // Cleared first, so a touch that misses every item leaves nothing to unhighlight; only the
    // first touch is looked at.
    m_touchedItem.reset();
    if (touches.empty())
        return;
    // The lookups below may run a layout pass that calls the data source.
    auto keepAlive = weak_from_this().lock();
    m_touchedItem = indexPathForItemAtPoint(touches.front()->locationInView(this));
    if (!m_touchedItem)
        return;
    if (auto cell = cellForItemAtIndexPath(*m_touchedItem))
        cell->setHighlighted(true);
}

void UICollectionView::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
    if (!m_touchedItem)
        return;
    auto keepAlive = weak_from_this().lock();
    // Copied because `touchesCancelled` clears `m_touchedItem` and unhighlights the cell.
    NSIndexPath indexPath = *m_touchedItem;
    touchesCancelled(touches, event);
    // Selects only when the finger lifts over the item it went down on; lifting elsewhere just
    // ends the highlight.
    if (touches.empty() || indexPathForItemAtPoint(touches.front()->locationInView(this)) != indexPath)
        return;
    // Selected before the delegate is told, so `indexPathsForSelectedItems` already holds the
    // item.
    selectItemAtIndexPath(indexPath, false);
    if (auto delegate = m_delegate.lock())
        delegate->collectionView_didSelectItemAtIndexPath(*this, indexPath);
}

void UICollectionView::touchesCancelled(const UITouchSet&, const UIEvent&) {
    if (!m_touchedItem)
        return;
    auto indexPath = *m_touchedItem;
    // Reset first, so a later end or cancel finds nothing to undo.
    m_touchedItem.reset();
    if (auto cell = cellForItemAtIndexPath(indexPath))
        cell->setHighlighted(false);
}

} // namespace zembu
