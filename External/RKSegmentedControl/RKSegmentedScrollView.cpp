/*
 * Handles touches itself only while being dragged, so scrolling still works. Otherwise it forwards
 * touch starts and ends to its next responder, so taps on the scroll view reach the view that
 * holds it.
 */
#include "External/RKSegmentedControl/RKSegmentedScrollView.h"

namespace zembu {

std::shared_ptr<RKSegmentedScrollView> RKSegmentedScrollView::create(const CGRect& frame) {
    return std::shared_ptr<RKSegmentedScrollView>(new RKSegmentedScrollView(frame));
}

void RKSegmentedScrollView::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
    if (isDragging())
        UIScrollView::touchesBegan(touches, event);
    else if (auto next = nextResponder())
        next->touchesBegan(touches, event);
}

void RKSegmentedScrollView::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
    if (isDragging())
        UIScrollView::touchesEnded(touches, event);
    else if (auto next = nextResponder())
        next->touchesEnded(touches, event);
}

} // namespace zembu
