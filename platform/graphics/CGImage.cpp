/*
 * Wraps a cairo image surface as a read-only bitmap. The bitmap comes from pixel bytes converted
 * into premultiplied ARGB, from a surface taken over as it is, or from a decode on its own thread.
 * A decoding image holds no surface: the first call to surface() waits for the decode once and
 * keeps the result in m_decoded. colorAtPixel, copyRGBA, createWithImageInRect and writePNG all
 * read their pixels through surface().
 */
#include "platform/graphics/CGImage.h"

#include "platform/graphics/PNGWriter.h"

#include <cairo.h>

#include <cmath>
#include <cstring>

namespace zembu {

CGImage::CGImage(cairo_surface_t* surface)
    : m_surface(surface), m_width(cairo_image_surface_get_width(surface)),
      m_height(cairo_image_surface_get_height(surface)) {}

CGImage::~CGImage() {
    // A decoding image owns no surface of its own; its pixels live in m_decoded.
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

std::shared_ptr<CGImage> CGImage::createDecoding(int width, int height,
                                                 std::function<std::shared_ptr<CGImage>()> decode) {
    if (width <= 0 || height <= 0)
        return nullptr;
    auto image = std::shared_ptr<CGImage>(new CGImage(width, height));
    // If the image is dropped before its pixels are used, the last reference to this async shared
    // state waits for the decode thread to finish.
    image->m_decoding = std::async(std::launch::async, std::move(decode)).share();
    return image;
}

cairo_surface_t* CGImage::surface() const {
    if (m_surface)
        return m_surface;
    std::call_once(m_decodingTaken, [this] {
        auto decoded = m_decoding.get();
        // A missing decode, or one of another size, is replaced by a new surface of the declared
        // size, which cairo starts transparent.
        if (!decoded || decoded->width() != m_width || decoded->height() != m_height)
            decoded = adoptSurface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, m_width, m_height));
        m_decoded = std::move(decoded);
        m_decoding = {};
    });
    return m_decoded ? m_decoded->surface() : nullptr;
}

std::shared_ptr<CGImage> CGImage::adoptSurface(cairo_surface_t* surface) {
    // The surface is taken over even when it is refused: it is destroyed before null is returned.
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_image_surface_get_width(surface) <= 0 || cairo_image_surface_get_height(surface) <= 0) {
        if (surface)
            cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    return std::shared_ptr<CGImage>(new CGImage(surface));
}

namespace {

// A fresh bitmap for `convert(row, y)` to fill, row by row; null when a side is not positive.
template <typename RowConverter>
std::shared_ptr<CGImage> createFilled(int width, int height, RowConverter convert) {
    if (width <= 0 || height <= 0)
        return nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        convert(reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride), y);
    // cairo needs the flush before, and mark_dirty after, any direct write into its memory.
    cairo_surface_mark_dirty(surface);
    return CGImage::adoptSurface(surface);
}

} // namespace

std::shared_ptr<CGImage> CGImage::createWithRGBA(const std::uint8_t* rgba, int width, int height) {
    auto convert = [rgba, width](std::uint32_t* row, int y) {
        const std::uint8_t* source = rgba + std::size_t(y) * width * 4;
        for (int x = 0; x < width; ++x, source += 4) {
            std::uint32_t alpha = source[3];
            if (alpha == 255) {
                row[x] = 0xff000000u | std::uint32_t(source[0]) << 16 | std::uint32_t(source[1]) << 8 | source[2];
                continue;
            }
            // Rounds to nearest: a channel of 200 at alpha 128 gives (200 * 128 + 127) / 255 =
            // 100.
            auto premultiply = [alpha](std::uint32_t value) { return (value * alpha + 127) / 255; };
            row[x] = alpha << 24 | premultiply(source[0]) << 16 | premultiply(source[1]) << 8 | premultiply(source[2]);
        }
    };
    return createFilled(width, height, convert);
}

std::shared_ptr<CGImage> CGImage::createWithRGB(const std::uint8_t* rgb, int width, int height) {
    auto convert = [rgb, width](std::uint32_t* row, int y) {
        const std::uint8_t* source = rgb + std::size_t(y) * width * 3;
        for (int x = 0; x < width; ++x, source += 3)
            row[x] = 0xff000000u | std::uint32_t(source[0]) << 16 | std::uint32_t(source[1]) << 8 | source[2];
    };
    return createFilled(width, height, convert);
}

UIColor CGImage::colorAtPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return UIColor::clearColor();
    cairo_surface_t* pixels = surface();
    const unsigned char* data = cairo_image_surface_get_data(pixels);
    std::uint32_t pixel;
    std::memcpy(&pixel, data + std::size_t(y) * cairo_image_surface_get_stride(pixels) + std::size_t(x) * 4, 4);
    double alpha = double(pixel >> 24) / 255;
    // A fully clear pixel returns clear at once, since un-premultiplying divides by alpha.
    if (alpha == 0)
        return UIColor::clearColor();
    auto channel = [&](int shift) { return double((pixel >> shift) & 0xff) / 255 / alpha; };
    return {channel(16), channel(8), channel(0), alpha};
}

std::vector<std::uint8_t> CGImage::copyRGBA() const {
    std::vector<std::uint8_t> rgba(std::size_t(m_width) * m_height * 4);
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            UIColor color = colorAtPixel(x, y);
            std::uint8_t* out = &rgba[(std::size_t(y) * m_width + x) * 4];
            // The round trip through premultiplied pixels can lose precision. Straight red 200 at
            // alpha 128 is stored as 100 and comes back as 100 / 128 * 255 = 199.2, which rounds
            // to 199.
            out[0] = std::uint8_t(std::lround(color.red() * 255));
            out[1] = std::uint8_t(std::lround(color.green() * 255));
            out[2] = std::uint8_t(std::lround(color.blue() * 255));
            out[3] = std::uint8_t(std::lround(color.alpha() * 255));
        }
    }
    return rgba;
}

std::shared_ptr<CGImage> CGImage::createWithImageInRect(const CGRect& rect) const {
    CGRect cut = rect.integral().intersection(CGRect(0, 0, m_width, m_height));
    if (cut.isEmpty())
        return nullptr;
    int width = int(cut.width());
    int height = int(cut.height());
    cairo_surface_t* cropped = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cairo = cairo_create(cropped);
    // SOURCE copies the pixels, alpha included, instead of blending them over the new surface.
    cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
    // The negative offset puts the cut's corner at the new bitmap's origin: a cut starting at (10,
    // 20) draws the source at (-10, -20).
    cairo_set_source_surface(cairo, surface(), -cut.minX(), -cut.minY());
    cairo_paint(cairo);
    cairo_destroy(cairo);
    return adoptSurface(cropped);
}

bool CGImage::writePNG(const std::filesystem::path& path) const {
    return writeSurfaceToPNG(surface(), path);
}

} // namespace zembu
