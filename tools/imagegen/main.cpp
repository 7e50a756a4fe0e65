// Draws the app's images into resources/ (or the folder given as the only argument).
//
// Every image is drawn at scale 2 and named with the "@2x" suffix, which `UIImage::imageNamed`
// reads as its scale: "tab_home.png" is found as "tab_home@2x.png", 25 x 25 points.

#include "platform/graphics/GraphicsContext.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace zembu;

namespace {

// Passed to every image context in make, so a 25 x 25 point icon is drawn as 50 x 50 pixels, which
// matches the "@2x" suffix given to each file.
constexpr CGFloat Scale = 2;
const UIColor Accent(0x8c / 255.0, 0x88 / 255.0, 1.0);
const UIColor IconInk(0.86, 0.86, 0.9, 1);

// Later fills and strokes use this source until another one is set.
void setColour(cairo_t* cairo, const UIColor& colour) {
    cairo_set_source_rgba(cairo, colour.red(), colour.green(), colour.blue(), colour.alpha());
}

// Each call sets colour, width, caps and joins afresh, so icons can mix inks with no leftover
// state. cairo_stroke consumes the path, so the next shape starts from an empty one.
void stroke(cairo_t* cairo, const UIColor& colour, CGFloat width) {
    setColour(cairo, colour);
    cairo_set_line_width(cairo, width);
    cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cairo);
}

// Adds one closed sub-path clockwise from the top-right corner, a quarter arc per corner;
// new_sub_path stops the first arc from being joined by a line to an earlier current point.
void roundedRect(cairo_t* cairo, CGRect rect, CGFloat radius) {
    cairo_new_sub_path(cairo);
    cairo_arc(cairo, rect.maxX() - radius, rect.minY() + radius, radius, -M_PI / 2, 0);
    cairo_arc(cairo, rect.maxX() - radius, rect.maxY() - radius, radius, 0, M_PI / 2);
    cairo_arc(cairo, rect.minX() + radius, rect.maxY() - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cairo, rect.minX() + radius, rect.minY() + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cairo);
}

// Stops at the first pixel with alpha below 1; an image with no pixels counts as opaque.
bool isOpaque(const CGImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.colorAtPixel(x, y).alpha() < 1)
                return false;
        }
    }
    return true;
}

// Draws at `size` points into name@2x.ext; JPEG files get an opaque background from the drawing.
bool make(const std::filesystem::path& folder, const std::string& name, CGSize size,
          const std::function<void(cairo_t*)>& draw) {
    // Drawn on a transparent context even for JPEG, so whether a file comes out opaque depends
    // only on what draw paints.
    UIGraphicsImageContext context(size, UIGraphicsOpacity::Transparent, Scale);
    draw(context.context().cairo());
    auto image = context.takeImage();
    std::filesystem::path file(name);
    std::filesystem::path target = folder / (file.stem().string() + "@2x" + file.extension().string());
    bool written = false;
    // JPEG stores no alpha, so a drawing meant for JPEG has to paint every pixel, as defaultAvatar
    // does.
    if (file.extension() == ".jpeg" || file.extension() == ".jpg") {
        auto rgba = image->cgImage()->copyRGBA();
        written = stbi_write_jpg(target.c_str(), image->cgImage()->width(), image->cgImage()->height(), 4, rgba.data(), 90) != 0;
    } else if (isOpaque(*image->cgImage())) {
        // Opaque images (the full-screen backdrop above all) are decoded at every launch: RGB rows
        // without a filter decode about twice as fast as the filtered rows of cairo's writer.
        auto rgba = image->cgImage()->copyRGBA();
        // Drops the fourth byte of each RGBA pixel: a 50 x 50 pixel image goes from 10000 bytes to
        // 7500.
        std::vector<std::uint8_t> rgb;
        rgb.reserve(rgba.size() / 4 * 3);
        for (std::size_t index = 0; index < rgba.size(); index += 4)
            rgb.insert(rgb.end(), rgba.begin() + std::ptrdiff_t(index), rgba.begin() + std::ptrdiff_t(index) + 3);
        // These are stb globals, set before the write: filter 0 stores every row unfiltered, and
        // level 9 is zlib's strongest setting. They stay set for any later stb write in the
        // process.
        stbi_write_force_png_filter = 0;
        stbi_write_png_compression_level = 9;
        int width = image->cgImage()->width();
        // The row stride is width * 3: the 375-point backdrop is 750 pixels wide, so each row is
        // 2250 bytes.
        written = stbi_write_png(target.c_str(), width, image->cgImage()->height(), 3, rgb.data(), width * 3) != 0;
    } else {
        // Images with any translucent pixel keep their alpha through the image's own PNG writer.
        written = image->writePNG(target);
    }
    // One line per file whether or not it worked, so a failure names its target; the result feeds
    // main's exit code.
    std::printf("%s %s\n", written ? "wrote" : "FAILED", target.c_str());
    return written;
}

void background(cairo_t* cairo) {
    // The gradient runs from top to bottom over the full 667-point height.
    cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, 0, 667);
    cairo_pattern_add_color_stop_rgb(fade, 0, 0x2c / 255.0, 0x28 / 255.0, 0x3c / 255.0);
    cairo_pattern_add_color_stop_rgb(fade, 1, 0x12 / 255.0, 0x11 / 255.0, 0x18 / 255.0);
    cairo_set_source(cairo, fade);
    cairo_paint(cairo);
    // cairo_set_source took its own reference, so this releases only the one created here.
    cairo_pattern_destroy(fade);
    // Two soft glows of the accent colour, top right and lower left.
    for (auto [x, y, radius] : {std::tuple{330.0, 90.0, 260.0}, std::tuple{40.0, 560.0, 220.0}}) {
        // Each glow fades from alpha 0.16 at its centre to 0 at its radius and is painted over
        // what is already there; both radii reach past the image edges.
        cairo_pattern_t* glow = cairo_pattern_create_radial(x, y, 0, x, y, radius);
        cairo_pattern_add_color_stop_rgba(glow, 0, Accent.red(), Accent.green(), Accent.blue(), 0.16);
        cairo_pattern_add_color_stop_rgba(glow, 1, Accent.red(), Accent.green(), Accent.blue(), 0);
        cairo_set_source(cairo, glow);
        cairo_paint(cairo);
        cairo_pattern_destroy(glow);
    }
}

void tabBackground(cairo_t* cairo) {
    // Alpha 0.96 leaves the tab bar translucent, so make writes it through the alpha-keeping PNG
    // writer.
    cairo_set_source_rgba(cairo, 0x1f / 255.0, 0x1d / 255.0, 0x27 / 255.0, 0.96);
    cairo_paint(cairo);
    // A 0.5-point hairline along the top edge is one pixel high at scale 2.
    cairo_rectangle(cairo, 0, 0, 375, 0.5);
    cairo_set_source_rgba(cairo, 1, 1, 1, 0.1);
    cairo_fill(cairo);
}

// Roof and walls are two open paths stroked separately, because each stroke consumes the path; the
// door is an accent-filled rounded rectangle.
void tabHome(cairo_t* cairo) {
    cairo_move_to(cairo, 3.5, 12);
    cairo_line_to(cairo, 12.5, 4);
    cairo_line_to(cairo, 21.5, 12);
    stroke(cairo, IconInk, 1.8);
    cairo_move_to(cairo, 6.5, 10.5);
    cairo_line_to(cairo, 6.5, 21);
    cairo_line_to(cairo, 18.5, 21);
    cairo_line_to(cairo, 18.5, 10.5);
    stroke(cairo, IconInk, 1.8);
    roundedRect(cairo, {10.5, 14.5, 4, 6.5}, 1);
    setColour(cairo, Accent);
    cairo_fill(cairo);
}

void tabLists(cairo_t* cairo) {
    // Rows lie at y 6.5, 12.5 and 18.5; only the first bullet is accent-coloured.
    for (int row = 0; row < 3; ++row) {
        CGFloat y = 6.5 + row * 6;
        cairo_arc(cairo, 5, y, 1.5, 0, 2 * M_PI);
        setColour(cairo, row == 0 ? Accent : IconInk);
        cairo_fill(cairo);
        // move_to starts the line apart from the bullet, which fill has already consumed.
        cairo_move_to(cairo, 9.5, y);
        cairo_line_to(cairo, 21.5, y);
        stroke(cairo, IconInk, 1.8);
    }
}

void tabProfile(cairo_t* cairo) {
    cairo_arc(cairo, 12.5, 8.5, 4.5, 0, 2 * M_PI);
    stroke(cairo, IconInk, 1.8);
    // With y pointing down, the angles 1.1π to 1.9π lie on the upper part of a circle centred
    // below the image, so the shoulders' top is at y 24 - 8.5 = 15.5.
    cairo_arc(cairo, 12.5, 24, 8.5, M_PI * 1.1, M_PI * 1.9);
    stroke(cairo, IconInk, 1.8);
    cairo_arc(cairo, 12.5, 8.5, 1.5, 0, 2 * M_PI);
    setColour(cairo, Accent);
    cairo_fill(cairo);
}

void switchOff(cairo_t* cairo) {
    // Radius 6.5 plus half of the 1.2 line width reaches 7.5 + 6.5 + 0.6 = 14.6, inside the
    // 15-point image.
    cairo_arc(cairo, 7.5, 7.5, 6.5, 0, 2 * M_PI);
    stroke(cairo, UIColor(1, 1, 1, 0.6), 1.2);
}

void switchOn(cairo_t* cairo) {
    cairo_arc(cairo, 7.5, 7.5, 6.5, 0, 2 * M_PI);
    stroke(cairo, Accent, 1.2);
    // The filled inner dot is the only thing that sets on apart from off besides the ring's
    // colour.
    cairo_arc(cairo, 7.5, 7.5, 3.8, 0, 2 * M_PI);
    setColour(cairo, Accent);
    cairo_fill(cairo);
}

// The account row: an id card.
void purchaseNumber(cairo_t* cairo) {
    roundedRect(cairo, {2.5, 5.5, 20, 14}, 2.5);
    stroke(cairo, IconInk, 1.6);
    cairo_arc(cairo, 8, 11, 2.2, 0, 2 * M_PI);
    setColour(cairo, Accent);
    cairo_fill(cairo);
    cairo_move_to(cairo, 13, 10);
    cairo_line_to(cairo, 19, 10);
    cairo_move_to(cairo, 13, 14.5);
    cairo_line_to(cairo, 17, 14.5);
    stroke(cairo, IconInk, 1.4);
}

// The quantity row: a stack.
void purchaseCount(cairo_t* cairo) {
    for (int level = 0; level < 3; ++level) {
        // Bars sit at y 5, 10.5 and 16; each is 2 points narrower and 1 point further right, so
        // all are centred on x 12.5 (4.5 + 16 / 2 = 5.5 + 14 / 2).
        CGFloat y = 5 + level * 5.5;
        roundedRect(cairo, {4.5 + level * 1.0, y, 16 - level * 2.0, 4}, 1.5);
        // The top bar is filled; the lower two are outlined.
        if (level == 0) {
            setColour(cairo, Accent);
            cairo_fill(cairo);
        } else {
            stroke(cairo, IconInk, 1.4);
        }
    }
}

// The payment row: a wallet.
void purchaseShuo(cairo_t* cairo) {
    roundedRect(cairo, {2.5, 6.5, 20, 14}, 2.5);
    stroke(cairo, IconInk, 1.6);
    // The flap is an open two-segment line above the card's top edge.
    cairo_move_to(cairo, 5, 6.5);
    cairo_line_to(cairo, 17, 3.5);
    cairo_line_to(cairo, 18.5, 6.5);
    stroke(cairo, IconInk, 1.4);
    roundedRect(cairo, {15, 11.5, 7.5, 5}, 1.5);
    setColour(cairo, Accent);
    cairo_fill(cairo);
}

void purchaseLine(cairo_t* cairo) {
    // Alpha runs 0.02 at both ends to 0.16 in the middle, so the whole 375 x 1 line is translucent
    // and keeps its alpha.
    cairo_pattern_t* fade = cairo_pattern_create_linear(0, 0, 375, 0);
    cairo_pattern_add_color_stop_rgba(fade, 0, 1, 1, 1, 0.02);
    cairo_pattern_add_color_stop_rgba(fade, 0.5, 1, 1, 1, 0.16);
    cairo_pattern_add_color_stop_rgba(fade, 1, 1, 1, 1, 0.02);
    cairo_set_source(cairo, fade);
    cairo_paint(cairo);
    cairo_pattern_destroy(fade);
}

void appIcon(cairo_t* cairo) {
    // The diagonal gradient covers every pixel, so the icon is opaque and make writes it as
    // three-channel PNG.
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 76, 76);
    cairo_pattern_add_color_stop_rgb(fill, 0, 0xa5 / 255.0, 0xa1 / 255.0, 1.0);
    cairo_pattern_add_color_stop_rgb(fill, 1, 0x4f / 255.0, 0x4a / 255.0, 0xc9 / 255.0);
    cairo_set_source(cairo, fill);
    cairo_paint(cairo);
    cairo_pattern_destroy(fill);
    // A heart.
    cairo_move_to(cairo, 38, 58);
    cairo_curve_to(cairo, 14, 42, 16, 20, 30, 20);
    cairo_curve_to(cairo, 34, 20, 37, 23, 38, 27);
    cairo_curve_to(cairo, 39, 23, 42, 20, 46, 20);
    cairo_curve_to(cairo, 60, 20, 62, 42, 38, 58);
    cairo_close_path(cairo);
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_fill(cairo);
}

void defaultAvatar(cairo_t* cairo) {
    // Painting the whole background first makes every pixel opaque, as the JPEG output needs.
    cairo_set_source_rgb(cairo, 0x3a / 255.0, 0x37 / 255.0, 0x47 / 255.0);
    cairo_paint(cairo);
    cairo_set_source_rgb(cairo, 0x72 / 255.0, 0x6e / 255.0, 0x85 / 255.0);
    cairo_arc(cairo, 25, 19, 9, 0, 2 * M_PI);
    cairo_fill(cairo);
    // The arc from π to 2π is the upper half of a circle centred on the bottom edge; fill closes
    // it with a chord along that edge.
    cairo_arc(cairo, 25, 50, 17, M_PI, 2 * M_PI);
    cairo_fill(cairo);
}

} // namespace

int main(int argc, char** argv) {
    // Only the first argument is read; otherwise the folder is resources/ under the source
    // directory given to the build.
    std::filesystem::path folder = argc > 1 ? argv[1] : ZEMBU_SOURCE_DIR "/resources";
    std::error_code error;
    // An error here is not reported; the writes that follow report their own outcome.
    std::filesystem::create_directories(folder, error);
    // &= keeps going after a failure, so every image is attempted, and the exit code is 1 if any
    // write failed.
    bool ok = true;
    ok &= make(folder, "background.png", {375, 667}, background);
    ok &= make(folder, "tab_background.png", {375, 49}, tabBackground);
    ok &= make(folder, "tab_home.png", {25, 25}, tabHome);
    ok &= make(folder, "tab_lists.png", {25, 25}, tabLists);
    ok &= make(folder, "tab_profile.png", {25, 25}, tabProfile);
    ok &= make(folder, "purchase_switch_off.png", {15, 15}, switchOff);
    ok &= make(folder, "purchase_switch_on.png", {15, 15}, switchOn);
    ok &= make(folder, "purchase_number.png", {25, 25}, purchaseNumber);
    ok &= make(folder, "purchase_count.png", {25, 25}, purchaseCount);
    ok &= make(folder, "purchase_shuo.png", {25, 25}, purchaseShuo);
    ok &= make(folder, "purchase_line.png", {375, 1}, purchaseLine);
    ok &= make(folder, "Icon-76.png", {76, 76}, appIcon);
    ok &= make(folder, "default_avatar.jpeg", {50, 50}, defaultAvatar);
    return ok ? 0 : 1;
}
