#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/TextLayout.h"
#include "platform/graphics/UIBezierPath.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"

#include <optional>
#include <vector>

typedef struct _cairo cairo_t;

namespace zembu {

// Drawing in points on a cairo context. Everything the renderer and the image utilities draw
// goes through here. Does not own the cairo context.
class GraphicsContext {
public:
    explicit GraphicsContext(cairo_t* cairo) : m_cairo(cairo) {}

    cairo_t* cairo() const { return m_cairo; }

    void saveState();
    void restoreState();
    // Everything drawn from now on is faded by `alpha` on top of the fading in force (saved and
    // restored with the state).
    void multiplyAlpha(double alpha) { m_alpha *= alpha; }
    void translate(CGFloat dx, CGFloat dy);
    void scale(CGFloat sx, CGFloat sy);

    void fillRect(const CGRect& rect, const UIColor& color);
    void fillPath(const UIBezierPath& path, const UIColor& color);
    // A border of `width` drawn inside the path's edge.
    void strokeInside(const UIBezierPath& path, CGFloat width, const UIColor& color);
    void clipToPath(const UIBezierPath& path);
    // Evenly spaced colour stops from the top edge to the bottom edge.
    void fillVerticalGradient(const UIBezierPath& path, const std::vector<UIColor>& colours);
    // A soft shadow of the path: `blurRadius` points of fall-off, the colour at `opacity`.
    void drawShadow(const UIBezierPath& path, const UIColor& color, double opacity, CGFloat blurRadius);
    // The image stretched into `rect`; a template image takes the shape of its pixels in `tint`.
    void drawImage(const UIImage& image, const CGRect& rect, std::optional<UIColor> tint = std::nullopt);
    void drawText(const std::string& text, const TextStyle& style, const CGRect& rect, TextVerticalAlignment vertical);

    // Everything drawn until the matching end is composed as one layer at `alpha`.
    void beginTransparencyLayer();
    void endTransparencyLayer(double alpha);

private:
    void setSource(const UIColor& color);
    void addPath(const UIBezierPath& path);

    cairo_t* m_cairo;
    double m_alpha = 1;
    std::vector<double> m_savedAlpha;
};

// An image drawing context: begin with a size, opacity and scale, draw in points, take the
// image, which ends the context. A size without area gives a context that draws nothing and
// gives no image.
enum class UIGraphicsOpacity { Transparent, Opaque };

class UIGraphicsImageContext {
public:
    UIGraphicsImageContext(CGSize size, UIGraphicsOpacity opacity, CGFloat scale);
    ~UIGraphicsImageContext();
    UIGraphicsImageContext(const UIGraphicsImageContext&) = delete;
    UIGraphicsImageContext& operator=(const UIGraphicsImageContext&) = delete;

    bool isValid() const { return m_cairo != nullptr; }
    GraphicsContext& context() { return m_context; }
    // What has been drawn, as an image of the context's scale (null for an invalid context). The
    // context ends: it is no longer valid.
    std::shared_ptr<UIImage> takeImage();

private:
    CGFloat m_scale = 1;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cairo = nullptr;
    GraphicsContext m_context{nullptr};
};

} // namespace zembu
