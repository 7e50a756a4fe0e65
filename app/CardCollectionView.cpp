/*
 * Shows one platform's services as a two-column grid. The grid is its own data source and delegate
 * and builds its own flow layout. It listens for the online-config notification, reloads on it,
 * and re-reads each title on every fill. A tap deselects the tile and passes the CardType at that
 * index to `clickButtonBlock`. While `cardTypes` is absent, the grid has no items.
 */
#include "app/CardCollectionView.h"

#include "Utils/Log.h"
#include "Utils/RKEnv.h"
#include "app/CardCollectionCell.h"
#include "app/Constants.h"
#include "platform/foundation/NSNotificationCenter.h"

namespace zembu {

std::shared_ptr<CardCollectionView> CardCollectionView::create(const CGRect& frame) {
    // Two tiles and their 15-point gap fill a screen-wide row between 20-point insets.
    auto layout = UICollectionViewFlowLayout::create();
    // For example, on a 375-point screen each tile is (375 - 40 - 15) * 0.5 = 160 points wide and
    // 100 high.
    layout->setItemSize({(ScreenWidth() - 40 - 15) * 0.5, 100});
    // The insets are top 30, left 20, bottom 30, right 20. The 20-point sides are the 40
    // subtracted in the item width above.
    layout->setSectionInset({30, 20, 30, 20});
    layout->setMinimumInteritemSpacing(15);
    layout->setMinimumLineSpacing(15);

    std::shared_ptr<CardCollectionView> grid(new CardCollectionView(frame, std::move(layout)));
    grid->setDelegate(grid);
    grid->setDataSource(grid);
    grid->setBackgroundColor(UIColor::clearColor());
    grid->registerClass([](const CGRect& cellFrame) { return CardCollectionCell::create(cellFrame); },
                        CellIdentifier);
    // The selector name must match the `updateOnlineParams` entry in `selectorTable()`. Without
    // that entry the notification finds no method to call.
    NSNotificationCenter::defaultCenter().addObserver(grid, "updateOnlineParams",
                                                      kOnlineConfigDidFinishedNotification);
    return grid;
}

CardCollectionView::CardCollectionView(const CGRect& frame, std::shared_ptr<UICollectionViewFlowLayout> layout)
    : UICollectionView(frame, std::move(layout)) {}

void CardCollectionView::initWithFrame_collectionViewLayout() {
    fatalUnimplementedInitializer("CardCollectionView", "init(frame:collectionViewLayout:)");
}

void CardCollectionView::initWithCoder() {
    fatalInitCoderNotImplemented();
}

const SelectorTable& CardCollectionView::selectorTable() const {
    // The table is built once, on first use, and chains to the base table so that inherited
    // selectors still resolve.
    static const SelectorTable table(&UICollectionView::selectorTable(),
                                     {{"updateOnlineParams", SelectorTable::method(&CardCollectionView::updateOnlineParams)}});
    return table;
}

void CardCollectionView::updateOnlineParams() {
    reloadData();
}

int CardCollectionView::collectionView_numberOfItemsInSection(UICollectionView&, int) {
    // An absent list gives zero items, so the grid stays empty until the owner sets `cardTypes`
    // and the grid reloads.
    return cardTypes ? int(cardTypes->size()) : 0;
}

std::shared_ptr<UICollectionViewCell> CardCollectionView::collectionView_cellForItemAtIndexPath(
    UICollectionView& collectionView, const NSIndexPath& indexPath) {
    // If the dequeued cell is not a CardCollectionCell, the cast yields null and the guard below
    // leaves the title unset.
    auto cell = std::dynamic_pointer_cast<CardCollectionCell>(
        collectionView.dequeueReusableCellWithReuseIdentifier(CellIdentifier, indexPath));
    // The title is read afresh at every fill: the free-offer title follows the online parameters.
    if (cell && cardTypes && indexPath.item() < int(cardTypes->size()))
        cell->titleLabel->setText(title((*cardTypes)[indexPath.item()]));
    // A cell whose index falls past the end of `cardTypes` is returned with its previous title.
    return cell;
}

void CardCollectionView::collectionView_didSelectItemAtIndexPath(UICollectionView& collectionView,
                                                                 const NSIndexPath& indexPath) {
    // Holds a strong reference to the grid for the rest of the call, in case the block drops the
    // owner's last reference to it.
    auto self = std::static_pointer_cast<CardCollectionView>(shared_from_this());
    // The deselection is animated, so the tile fades back to the unselected colour right after the
    // tap.
    collectionView.deselectItemAtIndexPath(indexPath, true);
    log.debug("点击: " + indexPath.description());
    if (clickButtonBlock && cardTypes && indexPath.item() < int(cardTypes->size())) {
        // Works on a copy, so the running function survives even if the block reassigns or clears
        // `clickButtonBlock`.
        auto block = clickButtonBlock;
        block((*cardTypes)[indexPath.item()]);
    }
}

} // namespace zembu
