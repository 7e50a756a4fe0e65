#pragma once

#include "platform/uikit/NSIndexPath.h"
#include "platform/uikit/UICollectionViewCell.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/VisibleCells.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zembu {

class UICollectionView;

// What the collection view shows. Asked for counts when it (re)loads, and for a cell each time
// an item comes into view.
class UICollectionViewDataSource {
public:
    virtual int numberOfSectionsInCollectionView(UICollectionView& collectionView) { return 1; }
    virtual int collectionView_numberOfItemsInSection(UICollectionView& collectionView, int section) = 0;
    // A cell from `dequeueReusableCellWithReuseIdentifier`.
    virtual std::shared_ptr<UICollectionViewCell> collectionView_cellForItemAtIndexPath(UICollectionView& collectionView,
                                                                                        const NSIndexPath& indexPath) = 0;

protected:
    ~UICollectionViewDataSource() = default;
};

// Told of taps; also the collection view's scroll view delegate.
class UICollectionViewDelegate : public UIScrollViewDelegate {
public:
    // A tap selected the item (not called for `selectItemAtIndexPath`).
    virtual void collectionView_didSelectItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) {}

protected:
    ~UICollectionViewDelegate() = default;
};

// A grid of cells placed by a flow layout. Cells are made by the factory registered for their
// reuse identifier; only the items in view have cells, and an item that leaves the view hands its
// cell back for `dequeueReusableCellWithReuseIdentifier`. Data source and delegate are held
// weakly; counts are read when the view first lays out and after `reloadData`; cells follow in
// the layout pass after every change of offset or size, which the queries below run first.
//
// A finger on an item highlights it; when it lifts on the same item the item is unhighlighted,
// selected (the previous selection cleared) and the delegate told. One item is selected at a time.
// The view is black until given another background, as on the platform.
class UICollectionView : public UIScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<UICollectionViewCell>(const CGRect& frame)>;

    static std::shared_ptr<UICollectionView> create(const CGRect& frame,
                                                    std::shared_ptr<UICollectionViewFlowLayout> layout);
    std::string className() const override { return "UICollectionView"; }

    const std::shared_ptr<UICollectionViewFlowLayout>& collectionViewLayout() const { return m_layout; }

    std::shared_ptr<UICollectionViewDataSource> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(std::weak_ptr<UICollectionViewDataSource> dataSource);
    std::shared_ptr<UICollectionViewDelegate> delegate() const { return m_delegate.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(std::weak_ptr<UICollectionViewDelegate> delegate);

    // The cell class of an identifier: `factory` makes a cell with the item's frame.
    void registerClass(CellFactory factory, const std::string& identifier);
    // A cell that left the view under `identifier`, else a new one from its factory; null (and an
    // error in the log) for an identifier that was never registered.
    std::shared_ptr<UICollectionViewCell> dequeueReusableCellWithReuseIdentifier(const std::string& identifier,
                                                                                 const NSIndexPath& indexPath);
    void reloadData();

    // The cell of an item in view; null for one out of view.
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(const NSIndexPath& indexPath);
    // The cells in view, in item order.
    std::vector<std::shared_ptr<UICollectionViewCell>> visibleCells();
    // The item under a point of the content; none between items.
    std::optional<NSIndexPath> indexPathForItemAtPoint(CGPoint point);

    std::vector<NSIndexPath> indexPathsForSelectedItems() const;
    // Selects an item (its cell if in view), clearing the previous selection; tells no delegate.
    void selectItemAtIndexPath(const NSIndexPath& indexPath, bool animated);
    void deselectItemAtIndexPath(const NSIndexPath& indexPath, bool animated);

    void layoutSubviews() override;
    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override;

protected:
    UICollectionView(const CGRect& frame, std::shared_ptr<UICollectionViewFlowLayout> layout);

private:
    void loadData();
    // Lays the items out and shows the cells of those in view, handing back those that left.
    void layoutVisibleContent();
    void showCell(const NSIndexPath& indexPath);
    bool hasItem(const NSIndexPath& indexPath) const;

    std::shared_ptr<UICollectionViewFlowLayout> m_layout;
    std::weak_ptr<UICollectionViewDataSource> m_dataSource;
    std::weak_ptr<UICollectionViewDelegate> m_delegate;
    std::map<std::string, CellFactory> m_factories;

    std::vector<int> m_itemCounts;
    bool m_needsReload = true;
    bool m_layingOut = false;
    VisibleCells<UICollectionViewCell> m_cells;

    std::optional<NSIndexPath> m_selectedItem;
    // The item under the finger while it is highlighted.
    std::optional<NSIndexPath> m_touchedItem;
};

} // namespace zembu
