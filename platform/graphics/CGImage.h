#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

namespace zembu {

// An immutable bitmap in pixels: premultiplied 32-bit ARGB, as cairo draws it.
class CGImage {
public:
    // From straight (not premultiplied) RGBA bytes, row after row; null when a side is not positive.
    static std::shared_ptr<CGImage> createWithRGBA(const std::uint8_t* rgba, int width, int height);
    // From opaque RGB bytes (3 a pixel), row after row; null when a side is not positive.
    static std::shared_ptr<CGImage> createWithRGB(const std::uint8_t* rgb, int width, int height);
    // Takes over a cairo image surface that nobody draws into any more.
    static std::shared_ptr<CGImage> adoptSurface(cairo_surface_t* surface);

    ~CGImage();
    CGImage(const CGImage&) = delete;
    CGImage& operator=(const CGImage&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    cairo_surface_t* surface() const { return m_surface; }

    // The colour of one pixel, not premultiplied; clear outside the bitmap.
    UIColor colorAtPixel(int x, int y) const;
    // Straight RGBA bytes, row after row (for encoders).
    std::vector<std::uint8_t> copyRGBA() const;

    // The part of the bitmap inside `rect` (pixels; made integral and cut to the bitmap), as a new
    // bitmap; null when the rectangle does not overlap the bitmap.
    std::shared_ptr<CGImage> createWithImageInRect(const CGRect& rect) const;

    bool writePNG(const std::filesystem::path& path) const;

private:
    explicit CGImage(cairo_surface_t* surface);

    cairo_surface_t* m_surface = nullptr;
    int m_width = 0;
    int m_height = 0;
};

} // namespace zembu
