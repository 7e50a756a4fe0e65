/*
 * Draws the spinner as twelve rounded white spokes about the centre of the drawn rectangle, each
 * more opaque than the one before it; the view is a fixed square that takes no touches.
 */
#include "platform/uikit/UIActivityIndicatorView.h"

#include "platform/graphics/GraphicsContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace zembu {

std::shared_ptr<UIActivityIndicatorView> UIActivityIndicatorView::create() {
    return std::shared_ptr<UIActivityIndicatorView>(new UIActivityIndicatorView);
}

UIActivityIndicatorView::UIActivityIndicatorView() : UIView({0, 0, Side, Side}) { setUserInteractionEnabled(false); }

void UIActivityIndicatorView::drawLayerContent(GraphicsContext& context, const CGRect& rect) const {
    constexpr int Spokes = 12;
    // For the default 37-point square the radius is 18.5, so each spoke is 2.96 points wide.
    CGFloat radius = std::min(rect.width(), rect.height()) / 2;
    if (radius <= 0)
        return;
    // Spokes from 45 % to 100 % of the radius, each a little brighter than the one before it.
    CGFloat width = radius * 0.16;
    // Built once with the centre as origin, pointing straight up; each pass only rotates the
    // context, so the same rectangle gives all twelve spokes.
    CGRect spoke{-width / 2, -radius, width, radius * 0.55};
    for (int index = 0; index < Spokes; ++index) {
        // Saving and restoring around each spoke keeps translations and rotations from piling up
        // from one pass to the next.
        context.saveState();
        context.translate(rect.midX(), rect.midY());
        cairo_rotate(context.cairo(), 2 * M_PI * index / Spokes);
        // Index 0 gets 0.3125 and index 11 gets exactly 1.0.
        double alpha = 0.25 + 0.75 * (index + 1) / Spokes;
        context.fillPath(UIBezierPath::bezierPathWithRoundedRect(spoke, width / 2), UIColor(1, 1, 1, alpha));
        context.restoreState();
    }
}

} // namespace zembu
