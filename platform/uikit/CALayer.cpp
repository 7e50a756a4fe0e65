/*
 * Keeps a layer's geometry and its place in the layer tree. The frame is derived from the centre
 * position and the bounds size, and moving a sublayer always takes it out of its old superlayer's
 * list before adding it, so a layer sits in one list at a time, with a back pointer that these
 * methods set and clear.
 */
#include "platform/uikit/CALayer.h"

#include <algorithm>

namespace zembu {

std::shared_ptr<CALayer> CALayer::create() { return std::shared_ptr<CALayer>(new CALayer); }

// Sublayers may outlive this layer through other owners, so their back pointers are cleared rather
// than left pointing here.
CALayer::~CALayer() {
    for (auto& sublayer : m_sublayers)
        sublayer->m_superlayer = nullptr;
}

// The origin is the position minus half the bounds size: position (50, 40) with bounds 100×20
// gives (0, 30, 100, 20).
CGRect CALayer::frame() const {
    return {m_position.x - m_bounds.width() / 2, m_position.y - m_bounds.height() / 2, m_bounds.width(),
            m_bounds.height()};
}

// Only the bounds size changes; the bounds origin, which shifts what the sublayers show, is kept.
void CALayer::setFrame(const CGRect& frame) {
    m_bounds.size = frame.size;
    m_position = frame.center();
}

std::shared_ptr<CALayer> CALayer::superlayer() const {
    return m_superlayer ? std::static_pointer_cast<CALayer>(m_superlayer->shared_from_this()) : nullptr;
}

void CALayer::addSublayer(const std::shared_ptr<CALayer>& layer) { insertSublayer(layer, m_sublayers.size()); }

void CALayer::insertSublayer(const std::shared_ptr<CALayer>& layer, std::size_t index) {
    if (!layer || layer.get() == this)
        return;
    // Holds the layer alive in case the passed pointer is the very entry that removeFromSuperlayer
    // erases from the old list.
    auto keep = layer;
    // Re-inserting under the same superlayer: removal shifts the later entries down one, so an
    // index past the current slot is lowered. For example, a layer at 0 of 3 with index 3 gets 2,
    // which is the end once it has been removed.
    if (layer->m_superlayer == this) {
        auto current = std::find(m_sublayers.begin(), m_sublayers.end(), layer);
        if (std::size_t(current - m_sublayers.begin()) < index)
            --index;
    }
    layer->removeFromSuperlayer();
    index = std::min(index, m_sublayers.size());
    m_sublayers.insert(m_sublayers.begin() + std::ptrdiff_t(index), layer);
    layer->m_superlayer = this;
}

void CALayer::insertSublayerBelow(const std::shared_ptr<CALayer>& layer, const CALayer* sibling) {
    auto found = std::find_if(m_sublayers.begin(), m_sublayers.end(),
                              [sibling](const auto& sublayer) { return sublayer.get() == sibling; });
    // If the sibling is not found, the index equals the count and the layer goes on top.
    insertSublayer(layer, std::size_t(found - m_sublayers.begin()));
}

void CALayer::removeFromSuperlayer() {
    if (!m_superlayer)
        return;
    auto& siblings = m_superlayer->m_sublayers;
    m_superlayer = nullptr;
    std::erase_if(siblings, [this](const auto& sublayer) { return sublayer.get() == this; });
}

void CALayer::drawInContext(GraphicsContext& context, const CGRect& rect) const {
    if (m_delegate)
        m_delegate->drawLayerContent(context, rect);
}

} // namespace zembu
