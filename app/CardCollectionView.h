#pragma once

#include "Utils/CardType.h"
#include "platform/uikit/UICollectionView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zembu {

// The services of one platform as a grid of tiles, two to a row. A tap on a tile tells
// `clickButtonBlock` its service. The grid is its own data source and delegate, and reloads its
// tiles whenever online parameters arrive, so that the free-offer title follows the server.
class CardCollectionView : public UICollectionView,
                           public UICollectionViewDataSource,
                           public UICollectionViewDelegate {
public:
    static constexpr const char* CellIdentifier = "CardCollectionCell";

    // init(frame:): the grid makes its own layout; `cardTypes` and `clickButtonBlock` are absent.
    static std::shared_ptr<CardCollectionView> create(const CGRect& frame);
    [[noreturn]] static void initWithFrame_collectionViewLayout();
    [[noreturn]] static void initWithCoder();

    std::string className() const override { return "CardCollectionView"; }
    const SelectorTable& selectorTable() const override;

    // Set by the owner before the grid is first shown; setting it does not reload the grid.
    std::optional<std::vector<CardType>> cardTypes;
    std::function<void(CardType)> clickButtonBlock;

    void updateOnlineParams();

    int collectionView_numberOfItemsInSection(UICollectionView& collectionView, int section) override;
    std::shared_ptr<UICollectionViewCell> collectionView_cellForItemAtIndexPath(UICollectionView& collectionView,
                                                                                const NSIndexPath& indexPath) override;
    void collectionView_didSelectItemAtIndexPath(UICollectionView& collectionView,
                                                 const NSIndexPath& indexPath) override;

private:
    CardCollectionView(const CGRect& frame, std::shared_ptr<UICollectionViewFlowLayout> layout);
};

} // namespace zembu
