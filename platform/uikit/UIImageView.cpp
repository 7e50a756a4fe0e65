/*
 * Shows a UIImage inside the view's bounds, placed and scaled by the view's content mode. A
 * template image is tinted with the view's tint colour, and an animated image shows its first
 * frame. Changing the image invalidates the intrinsic size only when the size really changes.
 * imageRectForContentMode works out the destination rectangle that drawing uses.
 */
#include "platform/uikit/UIImageView.h"

#include "platform/graphics/GraphicsContext.h"

#include <algorithm>

namespace zembu {

std::shared_ptr<UIImageView> UIImageView::create(const CGRect& frame) {
    return std::shared_ptr<UIImageView>(new UIImageView(frame));
}

std::shared_ptr<UIImageView> UIImageView::create(std::shared_ptr<UIImage> image) {
    // A null image gives a zero-size frame.
    CGSize size = image ? image->size() : CGSize{};
    auto view = create(CGRect({0, 0}, size));
    // The image is assigned directly, not through setImage, because the frame was just sized from
    // this image.
    view->m_image = std::move(image);
    return view;
}

UIImageView::UIImageView(const CGRect& frame) : UIView(frame) { setUserInteractionEnabled(false); }

void UIImageView::setImage(std::shared_ptr<UIImage> image) {
    // The same image object, including null replaced by null, changes nothing.
    if (image == m_image)
        return;
    // Going to or from no image always counts as a size change.
    bool sizeChanged = !image || !m_image || image->size() != m_image->size();
    m_image = std::move(image);
    if (sizeChanged)
        invalidateIntrinsicContentSize();
}

CGSize UIImageView::intrinsicContentSize() const {
    if (!m_image)
        return {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric};
    return m_image->size();
}

CGRect imageRectForContentMode(UIViewContentMode mode, CGSize imageSize, const CGRect& bounds) {
    // A zero or negative image size would divide by zero, so the image simply fills the bounds.
    if (imageSize.width <= 0 || imageSize.height <= 0)
        return bounds;
    double widthRatio = bounds.width() / imageSize.width;
    double heightRatio = bounds.height() / imageSize.height;
    double scale = 1;
    switch (mode) {
    case UIViewContentMode::ScaleToFill:
        return bounds;
    case UIViewContentMode::ScaleAspectFit:
        // Fit takes the smaller ratio. For a 200x200 image in 0,0,100x50 bounds the ratios are 0.5
        // and 0.25, so the scale is 0.25 and the result is a 50x50 rect at x 25, y 0.
        scale = std::min(widthRatio, heightRatio);
        break;
    case UIViewContentMode::ScaleAspectFill:
        // Fill takes the larger ratio. The same case scales by 0.5 to 100x100 at y -25,
        // overflowing by 25 points above and below.
        scale = std::max(widthRatio, heightRatio);
        break;
    case UIViewContentMode::Center:
        // Center keeps scale 1, so the image is drawn at its own size.
        break;
    }
    CGSize size{imageSize.width * scale, imageSize.height * scale};
    // Every case that reaches here is centred on the bounds' midpoint.
    return {bounds.midX() - size.width / 2, bounds.midY() - size.height / 2, size.width, size.height};
}

void UIImageView::drawLayerContent(GraphicsContext& context, const CGRect& rect) const {
    if (!m_image)
        return;
    // An animated image draws only its first frame.
    const UIImage& shown = m_image->images().empty() ? *m_image : *m_image->images().front();
    std::optional<UIColor> tint;
    // Only template images are tinted; otherwise the tint stays empty and the image keeps its own
    // colours.
    if (m_image->renderingMode() == UIImageRenderingMode::AlwaysTemplate)
        tint = tintColor();
    context.saveState();
    // Aspect fill and centring may overflow the bounds; the platform shows the overflow unless
    // the view clips, which the layer does.
    context.drawImage(shown, imageRectForContentMode(contentMode(), shown.size(), rect), tint);
    context.restoreState();
}

} // namespace zembu
