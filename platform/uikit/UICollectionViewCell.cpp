/*
 * Builds a cell whose content view starts at the cell's size and is refitted to the bounds on
 * every layout pass, so its subviews follow the cell.
 */
#include "platform/uikit/UICollectionViewCell.h"

namespace zembu {

std::shared_ptr<UICollectionViewCell> UICollectionViewCell::create(const CGRect& frame) {
    return std::shared_ptr<UICollectionViewCell>(new UICollectionViewCell(frame));
}

UICollectionViewCell::UICollectionViewCell(const CGRect& frame)
    : UIView(frame), m_contentView(UIView::create({{0, 0}, frame.size})) {
    addSubview(m_contentView);
}

void UICollectionViewCell::layoutSubviews() { m_contentView->setFrame({{0, 0}, bounds().size}); }

} // namespace zembu
