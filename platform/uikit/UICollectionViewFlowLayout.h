#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/graphics/Geometry.h"
#include "platform/uikit/NSIndexPath.h"

#include <vector>

namespace zembu {

// Lays out items of one size in rows that scroll vertically, section after section. Each section
// takes its insets; its rows hold as many items as fit between the side insets with at least the
// inter-item spacing, spread so the space left over goes between them (a row with room for one
// centres it); the items of a last, shorter row stay in the columns of the rows above. Rows are
// the line spacing apart. Settings take effect when the collection view next lays out.
class UICollectionViewFlowLayout : public NSObject {
public:
    static std::shared_ptr<UICollectionViewFlowLayout> create();
    std::string className() const override { return "UICollectionViewFlowLayout"; }

    CGSize itemSize() const { return m_itemSize; }
    void setItemSize(CGSize size) { m_itemSize = size; }
    const UIEdgeInsets& sectionInset() const { return m_sectionInset; }
    void setSectionInset(const UIEdgeInsets& insets) { m_sectionInset = insets; }
    CGFloat minimumInteritemSpacing() const { return m_minimumInteritemSpacing; }
    void setMinimumInteritemSpacing(CGFloat spacing) { m_minimumInteritemSpacing = spacing; }
    CGFloat minimumLineSpacing() const { return m_minimumLineSpacing; }
    void setMinimumLineSpacing(CGFloat spacing) { m_minimumLineSpacing = spacing; }

    // Works out the geometry for a collection view `width` points wide whose section s holds
    // `itemCounts[s]` items; the queries below answer from it.
    void prepareLayout(CGFloat width, const std::vector<int>& itemCounts);
    CGSize collectionViewContentSize() const;
    // Empty for an item the layout does not have.
    CGRect frameForItemAtIndexPath(const NSIndexPath& indexPath) const;
    // The items that meet `rect`, in order.
    std::vector<NSIndexPath> indexPathsForItemsInRect(const CGRect& rect) const;

private:
    UICollectionViewFlowLayout() = default;

    struct Section {
        int itemCount = 0;
        CGFloat top = 0;
        CGFloat height = 0;
    };
    CGFloat rowPitch() const { return m_itemSize.height + m_minimumLineSpacing; }

    CGSize m_itemSize{50, 50};
    UIEdgeInsets m_sectionInset;
    CGFloat m_minimumInteritemSpacing = 10;
    CGFloat m_minimumLineSpacing = 10;

    CGFloat m_width = 0;
    int m_columns = 1;
    CGFloat m_firstColumnX = 0;
    CGFloat m_columnPitch = 0;
    std::vector<Section> m_sections;
};

} // namespace zembu
