#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIBezierPath.h"
#include "platform/graphics/UIColor.h"

#include <memory>
#include <optional>
#include <vector>

namespace zembu {

class CALayer;
class GraphicsContext;

// Draws the content of a layer that backs a view (a label's text, an image view's image).
class CALayerDelegate {
public:
    // `rect` is the layer's bounds moved to the origin.
    virtual void drawLayerContent(GraphicsContext& context, const CGRect& rect) const = 0;

protected:
    ~CALayerDelegate() = default;
};

// A rectangle of the drawn tree: geometry, look and sublayers. Every view has one; plain layers
// (text layers, gradients, stripes) can be added to any layer. The superlayer owns its sublayers;
// a sublayer points back with a plain pointer that the superlayer clears.
//
// Geometry: `position` is the centre in the superlayer's coordinates; the bounds origin shifts
// what the sublayers show (a scroll view's content offset). `frame` ignores the transform, which
// scales about the centre when drawn.
class CALayer : public NSObject {
public:
    static std::shared_ptr<CALayer> create();
    ~CALayer() override;
    std::string className() const override { return "CALayer"; }

    CGRect frame() const;
    void setFrame(const CGRect& frame);
    const CGRect& bounds() const { return m_bounds; }
    void setBounds(const CGRect& bounds) { m_bounds = bounds; }
    CGPoint position() const { return m_position; }
    void setPosition(CGPoint position) { m_position = position; }

    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity) { m_opacity = opacity; }
    const std::optional<UIColor>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(std::optional<UIColor> colour) { m_backgroundColor = colour; }
    CGFloat cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(CGFloat radius) { m_cornerRadius = radius; }
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool masks) { m_masksToBounds = masks; }
    const std::optional<UIColor>& borderColor() const { return m_borderColor; }
    void setBorderColor(std::optional<UIColor> colour) { m_borderColor = colour; }
    CGFloat borderWidth() const { return m_borderWidth; }
    void setBorderWidth(CGFloat width) { m_borderWidth = width; }

    const std::optional<UIColor>& shadowColor() const { return m_shadowColor; }
    void setShadowColor(std::optional<UIColor> colour) { m_shadowColor = colour; }
    double shadowOpacity() const { return m_shadowOpacity; }
    void setShadowOpacity(double opacity) { m_shadowOpacity = opacity; }
    CGFloat shadowRadius() const { return m_shadowRadius; }
    void setShadowRadius(CGFloat radius) { m_shadowRadius = radius; }
    CGSize shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(CGSize offset) { m_shadowOffset = offset; }
    const std::optional<UIBezierPath>& shadowPath() const { return m_shadowPath; }
    void setShadowPath(std::optional<UIBezierPath> path) { m_shadowPath = std::move(path); }

    const CATransform3D& transform() const { return m_transform; }
    void setTransform(const CATransform3D& transform) { m_transform = transform; }

    // Rasterisation only changes how often the platform redraws; every render here draws afresh,
    // so these are kept for their readers and give the same picture.
    bool shouldRasterize() const { return m_shouldRasterize; }
    void setShouldRasterize(bool rasterize) { m_shouldRasterize = rasterize; }
    CGFloat rasterizationScale() const { return m_rasterizationScale; }
    void setRasterizationScale(CGFloat scale) { m_rasterizationScale = scale; }
    CGFloat contentsScale() const { return m_contentsScale; }
    void setContentsScale(CGFloat scale) { m_contentsScale = scale; }

    std::shared_ptr<CALayer> superlayer() const;
    const std::vector<std::shared_ptr<CALayer>>& sublayers() const { return m_sublayers; }
    // Adding a layer that has a superlayer moves it; adding it to its own superlayer again moves it
    // to the top.
    void addSublayer(const std::shared_ptr<CALayer>& layer);
    void insertSublayer(const std::shared_ptr<CALayer>& layer, std::size_t index);
    void insertSublayerBelow(const std::shared_ptr<CALayer>& layer, const CALayer* sibling);
    void removeFromSuperlayer();

    void setDelegate(const CALayerDelegate* delegate) { m_delegate = delegate; }

    // Draws this layer and its sublayers with the layer's bounds at the context's origin (its own
    // position and transform are not applied).
    void renderInContext(GraphicsContext& context) const;

protected:
    CALayer() = default;
    // The layer's own content, over its background and under its sublayers and border.
    virtual void drawInContext(GraphicsContext& context, const CGRect& rect) const;

private:
    void renderInSuperlayer(GraphicsContext& context) const;
    void drawSelf(GraphicsContext& context) const;
    // What the layer and its sublayers may cover, in the layer's own space ((0, 0) top left).
    CGRect drawnExtent() const;

    CGRect m_bounds;
    CGPoint m_position;
    bool m_hidden = false;
    double m_opacity = 1;
    std::optional<UIColor> m_backgroundColor;
    CGFloat m_cornerRadius = 0;
    bool m_masksToBounds = false;
    std::optional<UIColor> m_borderColor = UIColor::blackColor();
    CGFloat m_borderWidth = 0;
    std::optional<UIColor> m_shadowColor = UIColor::blackColor();
    double m_shadowOpacity = 0;
    CGFloat m_shadowRadius = 3;
    CGSize m_shadowOffset{0, -3};
    std::optional<UIBezierPath> m_shadowPath;
    CATransform3D m_transform;
    bool m_shouldRasterize = false;
    CGFloat m_rasterizationScale = 1;
    CGFloat m_contentsScale = 1;

    CALayer* m_superlayer = nullptr;
    std::vector<std::shared_ptr<CALayer>> m_sublayers;
    const CALayerDelegate* m_delegate = nullptr;
};

} // namespace zembu
