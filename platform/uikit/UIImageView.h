#pragma once

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIView.h"

namespace zembu {

// Shows an image by the view's content mode; a template image in the view's tint colour; the
// first frame of an animated image. Takes no touches.
class UIImageView : public UIView {
public:
    static std::shared_ptr<UIImageView> create(const CGRect& frame = {});
    static std::shared_ptr<UIImageView> create(std::shared_ptr<UIImage> image);
    std::string className() const override { return "UIImageView"; }

    const std::shared_ptr<UIImage>& image() const { return m_image; }
    void setImage(std::shared_ptr<UIImage> image);

    // The image's size in points; none without an image.
    CGSize intrinsicContentSize() const override;

protected:
    explicit UIImageView(const CGRect& frame);
    void drawLayerContent(GraphicsContext& context, const CGRect& rect) const override;

private:
    std::shared_ptr<UIImage> m_image;
};

// Where an image of `imageSize` goes in `bounds` under a content mode.
CGRect imageRectForContentMode(UIViewContentMode mode, CGSize imageSize, const CGRect& bounds);

} // namespace zembu
