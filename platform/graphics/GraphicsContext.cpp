/*
 * Draws in points on a cairo context: colours are clamped to 0..1 and multiplied by a running
 * alpha, which saveState and restoreState push and pop beside cairo's own state stack. Every path
 * is a rectangle with an optional corner radius, built by addRoundedRect. Large scaled or faded
 * images are drawn from a single cached device-sized copy; other images are painted through a
 * filtered pattern. UIGraphicsImageContext owns an ARGB32 surface and its cairo context, scales it
 * so drawing is in points, and gives the surface to a UIImage when the image is taken.
 */
#include "platform/graphics/GraphicsContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace zembu {

namespace {

// Four quarter arcs run clockwise from the top-right corner; the new sub-path keeps the first arc
// from being joined by a line to any earlier current point. A radius of zero or less gives a plain
// rectangle.
void addRoundedRect(cairo_t* cairo, const CGRect& rect, CGFloat radius) {
    if (radius <= 0) {
        cairo_rectangle(cairo, rect.minX(), rect.minY(), rect.width(), rect.height());
        return;
    }
    const double quarter = M_PI / 2;
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, rect.maxX() - radius, rect.minY() + radius, radius, -quarter, 0);
    cairo_arc(cairo, rect.maxX() - radius, rect.maxY() - radius, radius, 0, quarter);
    cairo_arc(cairo, rect.minX() + radius, rect.maxY() - radius, radius, quarter, 2 * quarter);
    cairo_arc(cairo, rect.minX() + radius, rect.minY() + radius, radius, 2 * quarter, 3 * quarter);
    cairo_close_path(cairo);
}

// Cuts a colour component to cairo's 0..1 range instead of passing out-of-range values through.
double channel(double value) { return std::clamp(value, 0.0, 1.0); }

// A copy of a bitmap scaled to `width` x `height` pixels and faded by `alpha`. Screens draw their
// full-screen backdrop faded, and table screens stretched to their table, at every render;
// preparing that once is several times cheaper than filtering and fading a million pixels each
// time. Only the latest copy is kept, as it is as large as the screen: the screen shown now draws
// it again and again.
cairo_surface_t* preparedCopy(const std::shared_ptr<CGImage>& bitmap, int width, int height, double alpha) {
    struct Entry {
        std::weak_ptr<CGImage> source;
        int width = 0;
        int height = 0;
        double alpha = 0;
        std::shared_ptr<CGImage> prepared;
    };
    // Static, so one entry serves every GraphicsContext. The weak pointer lets the source bitmap
    // be freed while the entry lives; lock() then yields null, which no live bitmap equals.
    static Entry latest;
    // A hit needs the same pixel size, exactly the same alpha and the same bitmap object.
    if (latest.prepared && latest.width == width && latest.height == height && latest.alpha == alpha &&
        latest.source.lock() == bitmap)
        return latest.prepared->surface();
    // Cleared before the new copy is made, so the old screen-sized copy is freed first and a
    // failed adopt leaves no stale entry.
    latest = {};
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cairo = cairo_create(surface);
    // Maps bitmap pixels onto the target size: a 1000-pixel-wide bitmap prepared at 500 pixels is
    // scaled by 0.5.
    cairo_scale(cairo, double(width) / bitmap->width(), double(height) / bitmap->height());
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(bitmap->surface());
    bool scaled = width != bitmap->width() || height != bitmap->height();
    // When scaled, PAD repeats edge pixels so bilinear sampling at the border does not blend in
    // transparency; an unscaled copy takes the exact nearest-pixel path.
    cairo_pattern_set_extend(pattern, scaled ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    cairo_pattern_set_filter(pattern, scaled ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_FAST);
    cairo_set_source(cairo, pattern);
    // The fade is baked into the copy, so drawImage paints the copy with no further alpha.
    cairo_paint_with_alpha(cairo, alpha);
    cairo_pattern_destroy(pattern);
    cairo_destroy(cairo);
    auto prepared = CGImage::adoptSurface(surface);
    // On failure the caller falls back to drawing the bitmap through a pattern.
    if (!prepared)
        return nullptr;
    latest = {bitmap, width, height, alpha, prepared};
    return prepared->surface();
}

// Tolerates floating error from the transform: 2.0000000001 counts as whole.
bool isWhole(double value) { return std::abs(value - std::round(value)) < 1e-6; }

} // namespace

// The alpha stack moves with cairo's state stack, so saves and restores must pair for the fading
// to match the restored state.
void GraphicsContext::saveState() {
    cairo_save(m_cairo);
    m_savedAlpha.push_back(m_alpha);
}

void GraphicsContext::restoreState() {
    cairo_restore(m_cairo);
    // A restore with nothing saved leaves the current alpha as it is.
    if (!m_savedAlpha.empty()) {
        m_alpha = m_savedAlpha.back();
        m_savedAlpha.pop_back();
    }
}

void GraphicsContext::translate(CGFloat dx, CGFloat dy) { cairo_translate(m_cairo, dx, dy); }

void GraphicsContext::scale(CGFloat sx, CGFloat sy) { cairo_scale(m_cairo, sx, sy); }

// The colour's own alpha is clamped, then faded: alpha 0.5 under multiplyAlpha(0.5) is drawn at
// 0.25.
void GraphicsContext::setSource(const UIColor& color) {
    cairo_set_source_rgba(m_cairo, channel(color.red()), channel(color.green()), channel(color.blue()),
                          channel(color.alpha()) * m_alpha);
}

void GraphicsContext::addPath(const UIBezierPath& path) {
    // Drops any path left over, so fill and clip act on this shape alone.
    cairo_new_path(m_cairo);
    addRoundedRect(m_cairo, path.bounds(), path.cornerRadius());
}

void GraphicsContext::fillRect(const CGRect& rect, const UIColor& color) {
    fillPath(UIBezierPath::bezierPathWithRect(rect), color);
}

void GraphicsContext::fillPath(const UIBezierPath& path, const UIColor& color) {
    // Only the colour's own alpha is tested here; the context fade is applied later in setSource.
    if (color.alpha() <= 0)
        return;
    addPath(path);
    setSource(color);
    cairo_fill(m_cairo);
}

void GraphicsContext::strokeInside(const UIBezierPath& path, CGFloat width, const UIColor& color) {
    if (width <= 0 || color.alpha() <= 0)
        return;
    const CGRect& outer = path.bounds();
    // The line's centre is inset by half the width so the whole stroke lies inside the bounds:
    // width 2 on (0,0,10,10) strokes the path (1,1,8,8) and covers 0..10. The corner radius
    // shrinks by the same half so both curves of the border stay concentric.
    CGFloat half = width / 2;
    CGRect inner = outer.insetBy(half, half);
    // A border wider than the shape draws nothing.
    if (inner.width() < 0 || inner.height() < 0)
        return;
    cairo_new_path(m_cairo);
    addRoundedRect(m_cairo, inner, std::max(0.0, path.cornerRadius() - half));
    setSource(color);
    cairo_set_line_width(m_cairo, width);
    cairo_stroke(m_cairo);
}

void GraphicsContext::clipToPath(const UIBezierPath& path) {
    addPath(path);
    // cairo_clip narrows the current clip and consumes the path; only restoreState widens it
    // again.
    cairo_clip(m_cairo);
}

void GraphicsContext::fillVerticalGradient(const UIBezierPath& path, const std::vector<UIColor>& colours) {
    if (colours.empty())
        return;
    // One colour needs no gradient, and the stop spacing below would divide by zero.
    if (colours.size() == 1) {
        fillPath(path, colours.front());
        return;
    }
    const CGRect& rect = path.bounds();
    // The gradient runs in user space from the path's top edge to its bottom edge, whatever its
    // horizontal extent.
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, rect.minY(), 0, rect.maxY());
    for (std::size_t index = 0; index < colours.size(); ++index) {
        const UIColor& colour = colours[index];
        // Stops are evenly spaced: three colours sit at 0, 0.5 and 1. Each stop's alpha carries
        // the context fade.
        cairo_pattern_add_color_stop_rgba(gradient, double(index) / double(colours.size() - 1), channel(colour.red()),
                                          channel(colour.green()), channel(colour.blue()),
                                          channel(colour.alpha()) * m_alpha);
    }
    addPath(path);
    cairo_set_source(m_cairo, gradient);
    cairo_fill(m_cairo);
    // cairo_set_source holds its own reference, so the pattern can be released after the fill.
    cairo_pattern_destroy(gradient);
}

void GraphicsContext::drawShadow(const UIBezierPath& path, const UIColor& color, double opacity, CGFloat blurRadius) {
    // The shadow's strength combines the colour alpha, the opacity and the context fade, clamped
    // before fading.
    double alpha = channel(color.alpha() * opacity) * m_alpha;
    if (alpha <= 0)
        return;
    // A blur stand-in: rings growing from the path outwards by the blur radius, each adding a
    // share of the colour, so the shadow is densest under the shape and fades at its rim.
    int rings = std::clamp(int(std::ceil(blurRadius)), 1, 8);
    for (int ring = 0; ring < rings; ++ring) {
        // grow goes from blurRadius/2 down in steps of blurRadius/rings: radius 4 gives four rings
        // growing 2, 1, 0 and -1 points, so outer rings spread past the shape and inner ones
        // shrink under it where all of them overlap.
        CGFloat grow = blurRadius * (1 - double(ring) / rings) - blurRadius / 2;
        CGRect rect = path.bounds().insetBy(-grow, -grow);
        // A negative grow can shrink a small shape to nothing; such rings are skipped.
        if (rect.isEmpty())
            continue;
        cairo_new_path(m_cairo);
        // The corner radius grows and shrinks with the ring so rings stay rounded like the shape,
        // never below 0.
        addRoundedRect(m_cairo, rect, std::max(0.0, path.cornerRadius() + grow));
        cairo_set_source_rgba(m_cairo, channel(color.red()), channel(color.green()), channel(color.blue()),
                              alpha / rings * 2);
        cairo_fill(m_cairo);
    }
}

void GraphicsContext::drawImage(const UIImage& image, const CGRect& rect, std::optional<UIColor> tint) {
    const auto& bitmap = image.cgImage();
    if (!bitmap || rect.isEmpty())
        return;
    // drawImage changes the clip and matrix, so it brackets them in its own save and restore, and
    // both return paths restore.
    cairo_save(m_cairo);
    cairo_rectangle(m_cairo, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_clip(m_cairo);
    cairo_translate(m_cairo, rect.minX(), rect.minY());
    // Maps bitmap pixels into the rectangle: 200 pixels into 100 points gives 0.5, which on a
    // context of scale 2 makes one bitmap pixel one device pixel.
    cairo_scale(m_cairo, rect.width() / bitmap->width(), rect.height() / bitmap->height());
    // Pixel for pixel (the common case: an image of the screen's scale at its own size), the
    // plainest path is exact and by far the fastest; scaled images are filtered.
    cairo_matrix_t toDevice;
    // This matrix takes bitmap pixels to device pixels, combining this scale with every transform
    // already in force.
    cairo_get_matrix(m_cairo, &toDevice);
    // Upright means no rotation, shear or flip.
    bool upright = toDevice.xy == 0 && toDevice.yx == 0 && toDevice.xx > 0 && toDevice.yy > 0;
    // One bitmap pixel per device pixel, at a whole device offset.
    bool pixelForPixel = upright && toDevice.xx == 1 && toDevice.yy == 1 && toDevice.x0 == std::floor(toDevice.x0) &&
                         toDevice.y0 == std::floor(toDevice.y0);
    // A large faded or scaled image that lands on whole device pixels is drawn from a prepared
    // copy; small images cost little either way and would only churn the copies.
    constexpr int LargeImagePixels = 256 * 256;
    // The drawn image's size in device pixels; these are exact only when upright.
    double deviceWidth = bitmap->width() * toDevice.xx;
    double deviceHeight = bitmap->height() * toDevice.yy;
    bool onWholePixels = upright && isWhole(toDevice.x0) && isWhole(toDevice.y0) && isWhole(deviceWidth) &&
                         isWhole(deviceHeight) && deviceWidth >= 1 && deviceHeight >= 1;
    bool large = bitmap->width() * bitmap->height() >= LargeImagePixels;
    // The prepared copy is used only when there is work to save: a large, untinted image on whole
    // pixels that is scaled or faded. A pixel-for-pixel image at full alpha is painted directly.
    if (!tint && large && onWholePixels && (!pixelForPixel || m_alpha < 1)) {
        if (cairo_surface_t* prepared = preparedCopy(bitmap, int(std::round(deviceWidth)), int(std::round(deviceHeight)), m_alpha)) {
            // The copy is already in device pixels, so the matrix is reset and the copy placed at
            // the rounded device origin with no filtering.
            cairo_identity_matrix(m_cairo);
            cairo_set_source_surface(m_cairo, prepared, std::round(toDevice.x0), std::round(toDevice.y0));
            cairo_pattern_set_filter(cairo_get_source(m_cairo), CAIRO_FILTER_FAST);
            cairo_paint(m_cairo);
            cairo_restore(m_cairo);
            return;
        }
    }
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(bitmap->surface());
    // Exact copies use nearest sampling and no extension; scaled ones are filtered bilinearly,
    // with PAD so their edges do not fade into transparency.
    cairo_pattern_set_extend(pattern, pixelForPixel ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, pixelForPixel ? CAIRO_FILTER_FAST : CAIRO_FILTER_BILINEAR);
    // With a tint, the bitmap's alpha masks a fill in the tint colour, which setSource has already
    // faded.
    if (tint) {
        setSource(*tint);
        cairo_mask(m_cairo, pattern);
    } else {
        cairo_set_source(m_cairo, pattern);
        cairo_paint_with_alpha(m_cairo, m_alpha);
    }
    cairo_pattern_destroy(pattern);
    cairo_restore(m_cairo);
}

void GraphicsContext::drawText(const std::string& text, const TextStyle& style, const CGRect& rect,
                               TextVerticalAlignment vertical) {
    // TextLayout::draw takes its colour from the style, so the context fade can reach the text
    // only through a faded copy of the style.
    if (m_alpha >= 1) {
        TextLayout::draw(m_cairo, text, style, rect, vertical);
        return;
    }
    TextStyle faded = style;
    faded.color = style.color.colorWithAlphaComponent(channel(style.color.alpha()) * m_alpha);
    TextLayout::draw(m_cairo, text, faded, rect, vertical);
}

void GraphicsContext::beginTransparencyLayer() { cairo_push_group(m_cairo); }

void GraphicsContext::endTransparencyLayer(double alpha) {
    // The group opened by beginTransparencyLayer becomes the source and is painted once, so
    // overlaps inside it do not add up; the two calls must pair.
    cairo_pop_group_to_source(m_cairo);
    cairo_paint_with_alpha(m_cairo, channel(alpha) * m_alpha);
}

// A scale of zero or less falls back to 1.
UIGraphicsImageContext::UIGraphicsImageContext(CGSize size, UIGraphicsOpacity opacity, CGFloat scale)
    : m_scale(scale > 0 ? scale : 1) {
    // A size with no area, not finite or NaN leaves the surface null, so isValid is false and
    // takeImage gives null.
    if (!(size.width > 0 && size.height > 0) || !std::isfinite(size.width) || !std::isfinite(size.height))
        return;
    // Pixel sizes round up, with 1e-9 of slack against floating error: 10 points at scale 1.5 give
    // 15 pixels, not 16 if the product came out at 15.0000000001.
    int width = int(std::ceil(size.width * m_scale - 1e-9));
    int height = int(std::ceil(size.height * m_scale - 1e-9));
    m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // cairo reports failure through an error surface, not a null pointer, so the status is checked
    // and that surface released.
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
        return;
    }
    m_cairo = cairo_create(m_surface);
    // An opaque context starts black; a transparent one starts with every pixel clear.
    if (opacity == UIGraphicsOpacity::Opaque) {
        cairo_set_source_rgb(m_cairo, 0, 0, 0);
        cairo_paint(m_cairo);
    }
    // The scale is set after the background paint, so everything drawn afterwards is in points.
    cairo_scale(m_cairo, m_scale, m_scale);
    m_context = GraphicsContext(m_cairo);
}

UIGraphicsImageContext::~UIGraphicsImageContext() {
    if (m_cairo)
        cairo_destroy(m_cairo);
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

std::shared_ptr<UIImage> UIGraphicsImageContext::takeImage() {
    if (!m_surface)
        return nullptr;
    // The cairo context is destroyed before its surface is handed over, and the GraphicsContext is
    // emptied so it no longer refers to it.
    cairo_destroy(m_cairo);
    m_cairo = nullptr;
    m_context = GraphicsContext(nullptr);
    // exchange leaves the member null, so the destructor does not free the surface the image now
    // owns.
    auto bitmap = CGImage::adoptSurface(std::exchange(m_surface, nullptr));
    // The image carries the scale, so its size in points is its pixel size divided by that scale.
    return bitmap ? std::make_shared<UIImage>(std::move(bitmap), m_scale) : nullptr;
}

} // namespace zembu
