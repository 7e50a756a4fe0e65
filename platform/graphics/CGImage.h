#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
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
    // A bitmap of `width` x `height` pixels that `decode` makes on a thread of its own, so that a
    // large image decodes while its screen is laid out; every use of the pixels waits for them.
    // A decode that fails, or gives another size, leaves the bitmap clear.
    static std::shared_ptr<CGImage> createDecoding(int width, int height,
                                                   std::function<std::shared_ptr<CGImage>()> decode);

    ~CGImage();
    CGImage(const CGImage&) = delete;
    CGImage& operator=(const CGImage&) = delete;

    int width() const { return m_width; }
    int height() const { return m_height; }
    cairo_surface_t* surface() const;

    // The colour of one pixel, not premultiplied; clear outside the bitmap.
    UIColor colorAtPixel(int x, int y) const;
    // Straight RGBA bytes, row after row (for encoders).
    std::vector<std::uint8_t> copyRGBA() const;

    // The part of the bitmap inside `rect` (pixels; made integral and cut to the bitmap), as a new
    // bitmap; null when the rectangle does not overlap the bitmap.
    std::shared_ptr<CGImage> createWithImageInRect(const CGRect& rect) const;

    // A PNG file of the bitmap, written for speed over size (writeSurfaceToPNG).
    bool writePNG(const std::filesystem::path& path) const;

private:
    explicit CGImage(cairo_surface_t* surface);
    CGImage(int width, int height) : m_width(width), m_height(height) {}

    cairo_surface_t* m_surface = nullptr; // null while decoding: the pixels are m_decoded's
    int m_width = 0;
    int m_height = 0;
    mutable std::shared_future<std::shared_ptr<CGImage>> m_decoding;
    mutable std::once_flag m_decodingTaken;
    mutable std::shared_ptr<CGImage> m_decoded;
};

} // namespace zembu
