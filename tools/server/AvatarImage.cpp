/*
 * Draws an avatar as PNG bytes in memory. A cairo surface Size pixels square gets a filled disc in
 * a palette colour chosen by the account's last digit. The account's last four characters are
 * drawn in white bold text, centred on the disc. The image is then encoded through a callback that
 * appends each chunk to a string.
 */
#include "tools/server/AvatarImage.h"

#include <cairo.h>
#include <memory>

namespace zembu {

namespace {

struct Rgb {
    double red, green, blue;
};

// The accent colours of the records rows, plus two more; the account's last digit picks one.
constexpr Rgb Palette[] = {
    {0x50 / 255.0, 0xd2 / 255.0, 0xc2 / 255.0}, {0xfc / 255.0, 0xab / 255.0, 0x53 / 255.0},
    {0xff / 255.0, 0x33 / 255.0, 0x66 / 255.0}, {0x4a / 255.0, 0x90 / 255.0, 0xe2 / 255.0},
    {0x9b / 255.0, 0x59 / 255.0, 0xb6 / 255.0},
};

// Cairo's write callback appends each chunk to the string passed as the closure and always reports
// success, so encoding runs to the end.
cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::string AvatarImage::png(const std::string& account) {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Size, Size), cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), cairo_destroy);
    cairo_t* cr = context.get();

    // A last digit of 7 gives 7 % 5 = 2, the third colour, so digits 2 and 7 share a colour. An
    // empty account takes the first colour.
    const Rgb& colour = Palette[account.empty() ? 0 : (account.back() - '0') % std::size(Palette)];
    cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue);
    cairo_arc(cr, Size / 2.0, Size / 2.0, Size / 2.0, 0, 2 * 3.14159265358979);
    cairo_fill(cr);

    std::string digits = account.size() > 4 ? account.substr(account.size() - 4) : account;
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 28);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, digits.c_str(), &extents);
    cairo_move_to(cr, (Size - extents.width) / 2 - extents.x_bearing,
                  (Size - extents.height) / 2 - extents.y_bearing);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_show_text(cr, digits.c_str());

    std::string bytes;
    cairo_surface_write_to_png_stream(surface.get(), appendToString, &bytes);
    return bytes;
}

} // namespace zembu
