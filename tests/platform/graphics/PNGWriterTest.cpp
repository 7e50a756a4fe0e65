/*
 * Checks writeSurfaceToPNG against cairo's own PNG writer. Each test fills an ARGB32 surface,
 * writes it both ways into a temporary folder, reads both files back with libpng's simplified API,
 * and compares size, alpha presence and every decoded byte. Opaque surfaces must come out without
 * an alpha channel, and any pixel below full alpha must add one. Premultiplied colour must be
 * turned back into straight colour. Writing into a folder that does not exist must report failure.
 */
#include "platform/graphics/PNGWriter.h"

#include "platform/graphics/GraphicsContext.h"
#include "support/TemporaryFolder.h"

#include <cairo.h>
#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zembu {
namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

// A file as libpng reads it back, checksums checked, in the colour type it was written with.
struct Decoded {
    // False when libpng could not open or finish reading the file; the other fields mean nothing
    // then.
    bool valid = false;
    bool hasAlpha = false;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bytes;
};

Decoded decode(const std::filesystem::path& path) {
    // libpng's simplified API needs a zeroed png_image with version set before begin_read.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Decoded decoded;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return decoded;
    decoded.hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    decoded.width = int(image.width);
    decoded.height = int(image.height);
    // The buffer is sized from the file's own format, since no other format is requested: a 40×30
    // RGB file gives 40 × 30 × 3 = 3600 bytes.
    decoded.bytes.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 tells libpng the rows are packed with no padding.
    decoded.valid = png_image_finish_read(&image, nullptr, decoded.bytes.data(), 0, nullptr) != 0;
    return decoded;
}

// An ARGB32 surface whose premultiplied pixels `pixelAt(x, y)` gives.
Surface makeSurface(int width, int height, const std::function<std::uint32_t(int, int)>& pixelAt) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), &cairo_surface_destroy);
    // cairo needs a flush before direct pixel writes and mark_dirty after them.
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        // Rows are stride bytes apart, which can be more than width × 4, so each row is found from
        // the data pointer plus y × stride.
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        for (int x = 0; x < width; ++x)
            row[x] = pixelAt(x, y);
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

std::uint32_t argb(std::uint32_t alpha, std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    // Packs one ARGB32 word: argb(128, 64, 0, 1) is 0x80400001. Premultiplied data needs each
    // colour to be at most alpha.
    return alpha << 24 | red << 16 | green << 8 | blue;
}

class PNGWriterTest : public ::testing::Test {
protected:
    // The surface written by cairo's writer and by ours, both read back.
    std::pair<Decoded, Decoded> writtenBothWays(cairo_surface_t* surface) {
        auto byCairo = folder.path() / "cairo.png";
        auto fast = folder.path() / "fast.png";
        // EXPECT rather than ASSERT, so both files are still decoded and the caller checks their
        // valid flags.
        EXPECT_EQ(cairo_surface_write_to_png(surface, byCairo.c_str()), CAIRO_STATUS_SUCCESS);
        EXPECT_TRUE(writeSurfaceToPNG(surface, fast));
        return {decode(byCairo), decode(fast)};
    }

    testing::TemporaryFolder folder;
};

TEST_F(PNGWriterTest, ReadsBackAsCairosOwnWriterDoes) {
    struct Case {
        const char* name;
        int width;
        int height;
        std::function<std::uint32_t(int, int)> pixelAt;
        bool hasAlpha;
    };
    // Rows: fully opaque (written as RGB), one pixel below full alpha (enough to make the whole
    // file RGBA), and all zero (also RGBA).
    const Case cases[] = {
        {"opaque: RGB", 40, 30, [](int x, int y) { return argb(255, x * 6, y * 8, (x * y) & 0xff); }, false},
        {"every premultiplied value at every alpha", 256, 256,
         [](int x, int y) {
             std::uint32_t alpha = std::uint32_t(y);
             // Clamping colour to alpha keeps every pixel legal premultiplied data: at y = 100, x
             // = 150 the pixel is argb(100, 100, 0, 50).
             std::uint32_t value = std::min<std::uint32_t>(std::uint32_t(x), alpha);
             return argb(alpha, value, alpha - value, value / 2);
         },
         true},
        {"one half-transparent pixel makes it RGBA", 20, 10,
         [](int x, int y) { return x == 3 && y == 7 ? argb(128, 64, 32, 0) : argb(255, 10, 20, 30); }, true},
        {"clear", 8, 8, [](int, int) { return 0u; }, true},
    };
    for (const auto& row : cases) {
        auto surface = makeSurface(row.width, row.height, row.pixelAt);
        auto [byCairo, fast] = writtenBothWays(surface.get());
        ASSERT_TRUE(byCairo.valid && fast.valid) << row.name;
        EXPECT_EQ(fast.hasAlpha, row.hasAlpha) << row.name;
        EXPECT_EQ(byCairo.hasAlpha, row.hasAlpha) << row.name;
        EXPECT_EQ(fast.width, row.width) << row.name;
        EXPECT_EQ(fast.height, row.height) << row.name;
        EXPECT_TRUE(fast.bytes == byCairo.bytes) << row.name;
    }
}

TEST_F(PNGWriterTest, HalfTransparentPixelsAreUnpremultiplied) {
    // Premultiplied red 64 at alpha 128 is straight red 128.
    auto surface = makeSurface(1, 1, [](int, int) { return argb(128, 64, 0, 1); });
    ASSERT_TRUE(writeSurfaceToPNG(surface.get(), folder.path() / "pixel.png"));
    auto decoded = decode(folder.path() / "pixel.png");
    ASSERT_TRUE(decoded.valid);
    // Blue 1 at alpha 128 becomes 1 × 255 / 128 ≈ 1.99, expected as 2, so the result is rounded
    // rather than truncated to 1.
    EXPECT_EQ(decoded.bytes, (std::vector<std::uint8_t>{128, 0, 2, 128}));
}

TEST_F(PNGWriterTest, ADrawingWithSoftEdgesReadsBackTheSame) {
    // A blurred shadow and a gradient with translucent stops at scale 2 give many different
    // partial alphas from real drawing.
    UIGraphicsImageContext context({120, 80}, UIGraphicsOpacity::Transparent, 2);
    auto box = UIBezierPath::bezierPathWithRoundedRect({20, 15, 80, 50}, 7);
    context.context().drawShadow(box, UIColor::blackColor(), 0.4, 12);
    context.context().fillVerticalGradient(box, {UIColor(1, 0, 0, 0.2), UIColor(0, 0.5, 1, 0.7), UIColor(1, 1, 1, 1)});
    auto image = context.takeImage();
    ASSERT_TRUE(image);
    auto [byCairo, fast] = writtenBothWays(image->cgImage()->surface());
    ASSERT_TRUE(byCairo.valid && fast.valid);
    EXPECT_TRUE(fast.hasAlpha);
    EXPECT_TRUE(fast.bytes == byCairo.bytes);
}

TEST_F(PNGWriterTest, AFileThatCannotBeMadeIsAFailure) {
    auto surface = makeSurface(4, 4, [](int, int) { return argb(255, 1, 2, 3); });
    // A path whose parent folder does not exist makes the write return false.
    EXPECT_FALSE(writeSurfaceToPNG(surface.get(), folder.path() / "missing" / "shot.png"));
}

} // namespace
} // namespace zembu
