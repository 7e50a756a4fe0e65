/*
 * Writes an ARGB32 cairo image surface as a PNG with libpng. The surface is flushed and scanned
 * once to choose RGB or RGBA; each row is then converted into one reused buffer and written.
 * libpng errors are logged and jump back into encode, which holds nothing that needs destroying;
 * writeSurfaceToPNG frees the libpng structs and closes the file on both outcomes. Other surface
 * types and formats go to cairo's own writer.
 */
#include "platform/graphics/PNGWriter.h"

#include "platform/foundation/Logger.h"

#include <cairo.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zembu {

namespace {

// An ARGB32 surface's pixels: premultiplied, one native-endian 32-bit word each.
struct Pixels {
    const unsigned char* data = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    // Rows are addressed through the stride, which may exceed width times 4; size_t arithmetic
    // keeps large images from overflowing int.
    const std::uint32_t* row(int y) const {
        return reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
    }
    // One pixel whose alpha is not 255 makes the whole image RGBA.
    bool isOpaque() const {
        for (int y = 0; y < height; ++y) {
            const std::uint32_t* pixel = row(y);
            for (int x = 0; x < width; ++x) {
                if (pixel[x] >> 24 != 0xff)
                    return false;
            }
        }
        return true;
    }
};

enum class Channels { RGB = 3, RGBA = 4 };

// One row as PNG bytes. RGBA is un-premultiplied with cairo's own rounding, so that a file
// reads back the same as one written by cairo.
void convertRow(const std::uint32_t* source, int width, Channels channels, std::uint8_t* out) {
    for (int x = 0; x < width; ++x) {
        std::uint32_t pixel = source[x];
        std::uint32_t red = (pixel >> 16) & 0xff;
        std::uint32_t green = (pixel >> 8) & 0xff;
        std::uint32_t blue = pixel & 0xff;
        if (channels == Channels::RGB) {
            *out++ = std::uint8_t(red);
            *out++ = std::uint8_t(green);
            *out++ = std::uint8_t(blue);
            continue;
        }
        // ARGB32 keeps alpha in the top byte.
        std::uint32_t alpha = pixel >> 24;
        // A fully transparent pixel has no colour to recover and is written as 0, 0, 0, 0.
        if (alpha == 0) {
            red = green = blue = 0;
        } else {
            // Premultiplied components are scaled back by 255/alpha with rounding to nearest: red
            // 64 at alpha 128 gives (16320 + 64) / 128 = 128.
            red = (red * 255 + alpha / 2) / alpha;
            green = (green * 255 + alpha / 2) / alpha;
            blue = (blue * 255 + alpha / 2) / alpha;
        }
        *out++ = std::uint8_t(red);
        *out++ = std::uint8_t(green);
        *out++ = std::uint8_t(blue);
        *out++ = std::uint8_t(alpha);
    }
}

// Jumps back to encode's setjmp instead of returning, which libpng requires of an error handler.
void reportError(png_structp png, png_const_charp message) {
    platformLog.error(std::string("PNG: ") + message);
    png_longjmp(png, 1);
}

void reportWarning(png_structp, png_const_charp message) { platformLog.warning(std::string("PNG: ") + message); }

// libpng reports an error by jumping back to the setjmp here, so this function keeps nothing
// that a jump would have to destroy.
bool encode(png_structp png, png_infop info, std::FILE* file, const Pixels& pixels, Channels channels,
            std::uint8_t* row) {
    // The second return from setjmp comes through reportError; the caller still frees the structs.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(pixels.width), png_uint_32(pixels.height), 8,
                 channels == Channels::RGB ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color_16 white{};
    white.red = white.green = white.blue = white.gray = 0xff;
    png_set_bKGD(png, info, &white); // as cairo's writer: viewers show transparency over white
    // Level 1 and no filters trade file size for speed.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(png, info);
    for (int y = 0; y < pixels.height; ++y) {
        convertRow(pixels.row(y), pixels.width, channels, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    return true;
}

} // namespace

bool writeSurfaceToPNG(cairo_surface_t* surface, const std::filesystem::path& path) {
    if (!surface)
        return false;
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32)
        return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    // Flushing makes pending cairo drawing visible in the data read below.
    cairo_surface_flush(surface);
    Pixels pixels{cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
                  cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface)};
    // A surface in error has no data, and an empty image gives nothing to write.
    if (!pixels.data || pixels.width <= 0 || pixels.height <= 0)
        return false;
    Channels channels = pixels.isOpaque() ? Channels::RGB : Channels::RGBA;

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, reportError, reportWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The row buffer lives here, outside encode, so a longjmp out of libpng skips no destructor.
    std::vector<std::uint8_t> row(std::size_t(pixels.width) * std::size_t(channels));
    // Without an info struct nothing is encoded and the write counts as failed.
    bool written = info && encode(png, info, file.get(), pixels, channels, row.data());
    png_destroy_write_struct(&png, &info);
    // The file is closed by hand so a failed final flush also fails the write; release keeps the
    // unique_ptr from closing it a second time.
    return std::fclose(file.release()) == 0 && written;
}

} // namespace zembu
