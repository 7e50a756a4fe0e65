#pragma once

#include "platform/uikit/UIView.h"

namespace zembu {

// The platform's large white spinner, 37 x 37 points: twelve spokes fading round the circle. A
// headless screen has no frames in between, so it is drawn at rest; it takes no touches.
class UIActivityIndicatorView : public UIView {
public:
    static constexpr CGFloat Side = 37;
    static std::shared_ptr<UIActivityIndicatorView> create();
    std::string className() const override { return "UIActivityIndicatorView"; }

    CGSize intrinsicContentSize() const override { return {Side, Side}; }

protected:
    UIActivityIndicatorView();
    void drawLayerContent(GraphicsContext& context, const CGRect& rect) const override;
};

} // namespace zembu
