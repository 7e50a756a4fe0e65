/*
 * Container view whose layout pass just calls a closure supplied by its owner.
 */
#include "platform/uikit/UILayoutContainerView.h"

namespace zembu {

std::shared_ptr<UILayoutContainerView> UILayoutContainerView::create(const CGRect& frame,
                                                                     std::function<void()> layout) {
    return std::shared_ptr<UILayoutContainerView>(new UILayoutContainerView(frame, std::move(layout)));
}

void UILayoutContainerView::layoutSubviews() {
    // An empty closure makes layout do nothing.
    if (m_layout)
        m_layout();
}

} // namespace zembu
