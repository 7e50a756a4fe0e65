/*
 * Converts a touch's stored window-point locations into a given view's coordinates, or returns
 * them unchanged for a null view.
 */
#include "platform/uikit/UITouch.h"

#include "platform/uikit/UIView.h"

namespace zembu {

CGPoint UITouch::locationInView(const UIView* view) const {
    return view ? view->convertPointFromWindow(m_location) : m_location;
}

CGPoint UITouch::previousLocationInView(const UIView* view) const {
    return view ? view->convertPointFromWindow(m_previousLocation) : m_previousLocation;
}

} // namespace zembu
