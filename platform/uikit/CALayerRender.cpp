#include "platform/graphics/GraphicsContext.h"
#include "platform/uikit/CALayer.h"

#include <cairo.h>

#include <algorithm>

namespace zembu {

// Drawing order of one layer, as the platform composes it: shadow, background, own content,
// sublayers (clipped when the layer masks to its bounds), border on top; the whole at the
// layer's opacity.

void CALayer::renderInContext(GraphicsContext& context) const {
    context.saveState();
    drawSelf(context);
    context.restoreState();
}

void CALayer::renderInSuperlayer(GraphicsContext& context) const {
    if (m_hidden || m_opacity <= 0)
        return;
    context.saveState();
    context.translate(m_position.x, m_position.y);
    if (!m_transform.isIdentity())
        context.scale(m_transform.sx, m_transform.sy);
    context.translate(-m_bounds.width() / 2, -m_bounds.height() / 2);
    drawSelf(context);
    context.restoreState();
}

CGRect CALayer::drawnExtent() const {
    CGRect extent(0, 0, m_bounds.width(), m_bounds.height());
    if (m_masksToBounds)
        return extent;
    for (const auto& sublayer : m_sublayers) {
        if (sublayer->m_hidden)
            continue;
        CGRect inner = sublayer->drawnExtent();
        const CATransform3D& scale = sublayer->m_transform;
        CGFloat halfWidth = sublayer->m_bounds.width() / 2;
        CGFloat halfHeight = sublayer->m_bounds.height() / 2;
        // The sublayer's space → this layer's: about its centre, then to its position.
        CGFloat x1 = (inner.minX() - halfWidth) * scale.sx + sublayer->m_position.x - m_bounds.minX();
        CGFloat x2 = (inner.maxX() - halfWidth) * scale.sx + sublayer->m_position.x - m_bounds.minX();
        CGFloat y1 = (inner.minY() - halfHeight) * scale.sy + sublayer->m_position.y - m_bounds.minY();
        CGFloat y2 = (inner.maxY() - halfHeight) * scale.sy + sublayer->m_position.y - m_bounds.minY();
        CGFloat left = std::min({extent.minX(), x1, x2});
        CGFloat top = std::min({extent.minY(), y1, y2});
        CGFloat right = std::max({extent.maxX(), x1, x2});
        CGFloat bottom = std::max({extent.maxY(), y1, y2});
        extent = {left, top, right - left, bottom - top};
    }
    return extent;
}

void CALayer::drawSelf(GraphicsContext& context) const {
    const CGRect rect(0, 0, m_bounds.width(), m_bounds.height());
    const auto shape = UIBezierPath::bezierPathWithRoundedRect(rect, m_cornerRadius);

    // A layer with sublayers is composed as a group at its opacity, so its parts do not show
    // through each other; a leaf layer draws its few parts faded directly, which is much cheaper.
    const bool group = m_opacity < 1 && !m_sublayers.empty();

    if (m_shadowColor && m_shadowOpacity > 0 && !m_masksToBounds) {
        UIBezierPath path = m_shadowPath ? UIBezierPath::bezierPathWithRoundedRect(
                                               m_shadowPath->bounds().offsetBy(-m_bounds.minX(), -m_bounds.minY()),
                                               m_shadowPath->cornerRadius())
                                         : shape;
        context.saveState();
        context.translate(m_shadowOffset.width, m_shadowOffset.height);
        context.drawShadow(path, *m_shadowColor, m_shadowOpacity * m_opacity, m_shadowRadius);
        context.restoreState();
    }

    context.saveState();
    if (group) {
        // The group's surface only needs to cover what the layer can draw.
        CGRect extent = drawnExtent();
        cairo_rectangle(context.cairo(), extent.minX(), extent.minY(), extent.width(), extent.height());
        cairo_clip(context.cairo());
        context.beginTransparencyLayer();
    } else {
        context.multiplyAlpha(m_opacity);
    }

    if (m_backgroundColor)
        context.fillPath(shape, *m_backgroundColor);

    context.saveState();
    if (m_masksToBounds)
        context.clipToPath(shape);
    drawInContext(context, rect);
    if (!m_sublayers.empty()) {
        context.translate(-m_bounds.minX(), -m_bounds.minY());
        for (const auto& sublayer : m_sublayers)
            sublayer->renderInSuperlayer(context);
    }
    context.restoreState();

    if (m_borderColor && m_borderWidth > 0)
        context.strokeInside(shape, m_borderWidth, *m_borderColor);

    if (group)
        context.endTransparencyLayer(m_opacity);
    context.restoreState();
}

} // namespace zembu
