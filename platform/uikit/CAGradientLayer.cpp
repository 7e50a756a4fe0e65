/*
 * Fills the layer's rounded bounds with its colour stops as a top-to-bottom gradient, drawn as the
 * layer's own content under its sublayers.
 */
#include "platform/uikit/CAGradientLayer.h"

#include "platform/graphics/GraphicsContext.h"

namespace zembu {

std::shared_ptr<CAGradientLayer> CAGradientLayer::create() {
    return std::shared_ptr<CAGradientLayer>(new CAGradientLayer);
}

void CAGradientLayer::drawInContext(GraphicsContext& context, const CGRect& rect) const {
    context.fillVerticalGradient(UIBezierPath::bezierPathWithRoundedRect(rect, cornerRadius()), m_colors);
}

} // namespace zembu
