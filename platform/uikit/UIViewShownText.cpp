/*
 * Lists the text a view shows through its own layers. It walks the layer tree under the view's
 * layer depth-first and records each non-empty text layer with its frame in view coordinates.
 * Hidden or near-transparent layers and the layers of subviews are skipped, along with everything
 * beneath them.
 */
#include "platform/uikit/CATextLayer.h"
#include "platform/uikit/UIView.h"

#include <algorithm>

namespace zembu {

namespace {

// Text layers under `layer` (not those of subviews, which show their own), with `offset` taking
// the layer's coordinates to the view's.
void collectTextLayers(const CALayer& layer, CGPoint offset, const std::vector<const CALayer*>& subviewLayers,
                       std::vector<UIView::ShownText>& texts) {
    for (const auto& sublayer : layer.sublayers()) {
        // The recursion sits below this check, so a skipped layer's whole subtree is skipped.
        if (sublayer->isHidden() || sublayer->opacity() < 0.01 ||
            std::find(subviewLayers.begin(), subviewLayers.end(), sublayer.get()) != subviewLayers.end())
            continue;
        CGRect frame = sublayer->frame();
        CGRect rect = frame.offsetBy(offset.x, offset.y);
        if (auto* text = dynamic_cast<const CATextLayer*>(sublayer.get()); text && !text->string().empty())
            texts.push_back({text->string().string(), rect});
        const CGRect& bounds = sublayer->bounds();
        // Children are offset by the layer's frame origin minus its bounds origin. For example, a
        // frame at (10, 10) with bounds origin (0, 4) gives (10, 6).
        collectTextLayers(*sublayer, {rect.minX() - bounds.minX(), rect.minY() - bounds.minY()}, subviewLayers, texts);
    }
}

} // namespace

std::vector<UIView::ShownText> UIView::shownTexts() const {
    std::vector<const CALayer*> subviewLayers;
    // Only direct subviews' layers are excluded; deeper ones lie beneath them and are never
    // reached.
    for (const auto& subview : m_subviews)
        subviewLayers.push_back(subview->layer().get());
    std::vector<ShownText> texts;
    collectTextLayers(*m_layer, {0, 0}, subviewLayers, texts);
    return texts;
}

} // namespace zembu
