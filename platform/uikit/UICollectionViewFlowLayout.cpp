/*
 * Turns the settings and the per-section item counts into a column count, a first-column x, a
 * column pitch and each section's top and height. The queries then compute frames from these
 * without walking every item. Sections stack downward from y 0, each starting where the previous
 * one ends.
 */
#include "platform/uikit/UICollectionViewFlowLayout.h"

#include <algorithm>
#include <cmath>

namespace zembu {

namespace {
// Sizes that fit exactly must not lose a column to rounding.
constexpr CGFloat FitTolerance = 1e-9;
// Keeps degenerate settings (items of no width) from asking for more columns than can be counted.
constexpr CGFloat MaximumColumns = 1e6;
} // namespace

std::shared_ptr<UICollectionViewFlowLayout> UICollectionViewFlowLayout::create() {
    return std::shared_ptr<UICollectionViewFlowLayout>(new UICollectionViewFlowLayout);
}

void UICollectionViewFlowLayout::prepareLayout(CGFloat width, const std::vector<int>& itemCounts) {
    m_width = width;
    CGFloat available = width - m_sectionInset.left - m_sectionInset.right;
    CGFloat itemWidth = std::max(CGFloat(0), m_itemSize.width);
    CGFloat pitch = itemWidth + m_minimumInteritemSpacing;
    // n items fit when n widths plus n−1 spacings fit; adding one spacing makes that n pitches.
    // E.g. width 320, no insets, 50-point items, spacing 10: floor(330/60) = 5 columns.
    CGFloat fitting = pitch > 0 ? std::floor((available + m_minimumInteritemSpacing + FitTolerance) / pitch) : 1;
    // At least one column, even when a single item is wider than the room.
    m_columns = int(std::clamp(fitting, CGFloat(1), MaximumColumns));
    if (m_columns == 1) {
        // A lone column is centred; e.g. width 100 and item 50 put it at x 25 plus the left inset.
        m_firstColumnX = m_sectionInset.left + (available - itemWidth) / 2;
        m_columnPitch = 0;
    } else {
        m_firstColumnX = m_sectionInset.left;
        // Leftover space goes between columns. In the example above, 70 points over 4 gaps gives a
        // pitch of 67.5, so the last column ends at 320.
        m_columnPitch = itemWidth + (available - m_columns * itemWidth) / (m_columns - 1);
    }

    m_sections.clear();
    CGFloat top = 0;
    for (int count : itemCounts) {
        Section section;
        section.itemCount = std::max(0, count);
        section.top = top;
        // Rows round up: 7 items in 5 columns take 2 rows.
        int rows = (section.itemCount + m_columns - 1) / m_columns;
        // The last row has no line spacing after it; an empty section is just its top and bottom
        // insets.
        section.height = m_sectionInset.top + m_sectionInset.bottom + (rows > 0 ? rows * rowPitch() - m_minimumLineSpacing : 0);
        top += section.height;
        m_sections.push_back(section);
    }
}

CGSize UICollectionViewFlowLayout::collectionViewContentSize() const {
    return {m_width, m_sections.empty() ? 0 : m_sections.back().top + m_sections.back().height};
}

CGRect UICollectionViewFlowLayout::frameForItemAtIndexPath(const NSIndexPath& indexPath) const {
    if (indexPath.section() < 0 || std::size_t(indexPath.section()) >= m_sections.size())
        return {};
    const Section& section = m_sections[std::size_t(indexPath.section())];
    if (indexPath.item() < 0 || indexPath.item() >= section.itemCount)
        return {};
    int row = indexPath.item() / m_columns;
    int column = indexPath.item() % m_columns;
    return {m_firstColumnX + column * m_columnPitch, section.top + m_sectionInset.top + row * rowPitch(), m_itemSize.width,
            m_itemSize.height};
}

std::vector<NSIndexPath> UICollectionViewFlowLayout::indexPathsForItemsInRect(const CGRect& rect) const {
    std::vector<NSIndexPath> items;
    for (std::size_t index = 0; index < m_sections.size(); ++index) {
        const Section& section = m_sections[index];
        // Skips sections that lie wholly above or below the rectangle.
        if (section.top >= rect.maxY() || section.top + section.height <= rect.minY())
            continue;
        // Only the rows that can meet the rectangle are looked at.
        CGFloat rowsTop = section.top + m_sectionInset.top;
        // E.g. the rectangle's top at 130 with a 60-point pitch and rows from 0 starts at row 2.
        int firstRow = rowPitch() > 0 ? std::max(0, int(std::floor((rect.minY() - rowsTop) / rowPitch()))) : 0;
        for (int item = firstRow * m_columns; item < section.itemCount; ++item) {
            auto indexPath = NSIndexPath::indexPathForItem(item, int(index));
            CGRect frame = frameForItemAtIndexPath(indexPath);
            // Items run in row order, so once one starts below the rectangle, every later one does
            // too.
            if (frame.minY() >= rect.maxY())
                break;
            // Still needed: the first row looked at may end above the rectangle, and items may lie
            // beside it.
            if (frame.intersects(rect))
                items.push_back(indexPath);
        }
    }
    return items;
}

} // namespace zembu
