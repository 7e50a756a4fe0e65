#pragma once

#include "platform/uikit/CALayer.h"

#include <vector>

namespace zembu {

// A layer filled with evenly spaced colour stops from its top edge to its bottom edge, within its
// rounded corners.
class CAGradientLayer : public CALayer {
public:
    static std::shared_ptr<CAGradientLayer> create();
    std::string className() const override { return "CAGradientLayer"; }

    const std::vector<UIColor>& colors() const { return m_colors; }
    void setColors(std::vector<UIColor> colors) { m_colors = std::move(colors); }

protected:
    CAGradientLayer() = default;
    void drawInContext(GraphicsContext& context, const CGRect& rect) const override;

private:
    std::vector<UIColor> m_colors;
};

} // namespace zembu
