#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"

#include <string>

typedef struct _cairo cairo_t;

namespace zembu {

enum class NSTextAlignment { Left, Center, Right, Justified, Natural };

enum class NSLineBreakMode {
    ByWordWrapping,
    ByCharWrapping,
    ByClipping,
    ByTruncatingHead,
    ByTruncatingTail,
    ByTruncatingMiddle,
};

struct TextStyle {
    UIFont font = UIFont::systemFontOfSize(17);
    UIColor color = UIColor::blackColor();
    NSTextAlignment alignment = NSTextAlignment::Natural;
    int numberOfLines = 1; // 0: as many as the text needs
    NSLineBreakMode lineBreakMode = NSLineBreakMode::ByTruncatingTail;
};

enum class TextVerticalAlignment { Top, Center };

// Text measurement and drawing with pango. One pango context serves both, with hinting of
// metrics off, so a measured size is the size drawn at any scale. Main thread only.
class TextLayout {
public:
    // The size the text takes, in points (fractional): one line for `numberOfLines` 1, else wrapped
    // at `maxWidth` (no limit when 0 or less) and cut to the number of lines.
    static CGSize measure(const std::string& text, const TextStyle& style, CGFloat maxWidth = 0);
    static CGFloat lineHeight(const UIFont& font);

    // Draws the text into `rect` of the cairo context's user space (points), aligned as the style
    // says and truncated or clipped to the rectangle's width.
    static void draw(cairo_t* cairo, const std::string& text, const TextStyle& style, const CGRect& rect,
                     TextVerticalAlignment vertical);
};

} // namespace zembu
