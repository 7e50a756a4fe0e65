/*
 * Lays out, measures and draws text with Pango on cairo. One Pango context, made once after font
 * configuration with metric hinting off and grey antialiasing, backs every layout. Layouts are
 * built from the text, a TextStyle and a width, and kept in a cache keyed by every value that
 * changes them; measure and draw both take layouts from it. draw places the layout in its
 * rectangle, clips it sideways and stops at the line limit.
 */
#include "platform/graphics/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>

namespace zembu {

namespace {

PangoContext* sharedContext() {
    // The lambda runs once on first use; fonts must be configured before the context is created so
    // the font map sees them. Unhinted metrics keep advances fractional, so measured widths do not
    // snap to whole pixels.
    static PangoContext* context = [] {
        UIFont::waitForConfiguration();
        PangoContext* made = pango_font_map_create_context(pango_cairo_font_map_get_default());
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(made, options);
        cairo_font_options_destroy(options);
        return made;
    }();
    return context;
}

struct FontDescriptionDeleter {
    void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
};
using FontDescription = std::unique_ptr<PangoFontDescription, FontDescriptionDeleter>;

FontDescription describe(const UIFont& font) {
    FontDescription description(pango_font_description_new());
    pango_font_description_set_family(description.get(), font.familyList().c_str());
    // The UIFont weight number is passed unchanged as a Pango weight.
    pango_font_description_set_weight(description.get(), PangoWeight(font.weight()));
    // Absolute size is in device units times PANGO_SCALE; with cairo's user space in points, this
    // is the point size.
    pango_font_description_set_absolute_size(description.get(), font.pointSize() * PANGO_SCALE);
    return description;
}

struct LayoutDeleter {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using Layout = std::unique_ptr<PangoLayout, LayoutDeleter>;

bool truncates(NSLineBreakMode mode) {
    return mode == NSLineBreakMode::ByTruncatingHead || mode == NSLineBreakMode::ByTruncatingTail ||
           mode == NSLineBreakMode::ByTruncatingMiddle;
}

PangoEllipsizeMode ellipsis(NSLineBreakMode mode) {
    switch (mode) {
    case NSLineBreakMode::ByTruncatingHead:
        return PANGO_ELLIPSIZE_START;
    case NSLineBreakMode::ByTruncatingMiddle:
        return PANGO_ELLIPSIZE_MIDDLE;
    case NSLineBreakMode::ByTruncatingTail:
        return PANGO_ELLIPSIZE_END;
    default:
        return PANGO_ELLIPSIZE_NONE;
    }
}

// One line: never wrapped; truncated to `width` when the mode truncates. Several lines: wrapped at
// `width`, the last line truncated when the mode truncates, aligned within the width.
Layout createLayout(const std::string& text, const TextStyle& style, CGFloat width) {
    Layout layout(pango_layout_new(sharedContext()));
    auto description = describe(style.font);
    pango_layout_set_font_description(layout.get(), description.get());
    pango_layout_set_text(layout.get(), text.c_str(), int(text.size()));
    // A zero, negative or infinite width means no width limit.
    bool hasWidth = width > 0 && std::isfinite(width);
    if (style.numberOfLines == 1) {
        // Single paragraph mode keeps line breaks in the text on the one line.
        pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
        if (hasWidth && truncates(style.lineBreakMode)) {
            pango_layout_set_width(layout.get(), int(width * PANGO_SCALE));
            pango_layout_set_ellipsize(layout.get(), ellipsis(style.lineBreakMode));
        }
        return layout;
    }
    pango_layout_set_wrap(layout.get(),
                          style.lineBreakMode == NSLineBreakMode::ByCharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    if (hasWidth) {
        pango_layout_set_width(layout.get(), int(width * PANGO_SCALE));
        // Unlimited lines (numberOfLines 0) wrap but never truncate; a negative height asks Pango
        // to ellipsize after that many lines, so -3 keeps three.
        if (style.numberOfLines > 1 && truncates(style.lineBreakMode)) {
            pango_layout_set_ellipsize(layout.get(), ellipsis(style.lineBreakMode));
            pango_layout_set_height(layout.get(), -style.numberOfLines);
        }
    }
    // Several lines are aligned by Pango; a single line is placed by TextLayout::draw.
    PangoAlignment alignment = style.alignment == NSTextAlignment::Center  ? PANGO_ALIGN_CENTER
                               : style.alignment == NSTextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                           : PANGO_ALIGN_LEFT;
    pango_layout_set_alignment(layout.get(), alignment);
    pango_layout_set_justify(layout.get(), style.alignment == NSTextAlignment::Justified);
    return layout;
}

// Laying out (itemising and shaping) is the dear part of text; screens draw the same texts at
// every render, so laid-out texts are kept. The cache is emptied whole when it is full.
PangoLayout* cachedLayout(const std::string& text, const TextStyle& style, CGFloat width) {
    static std::unordered_map<std::string, Layout> cache;
    constexpr std::size_t Capacity = 2048;
    bool oneLine = style.numberOfLines == 1;
    // A non-truncating single line does not depend on width, so width 0 goes into the layout and
    // the key, and one entry serves every width.
    CGFloat usedWidth = oneLine && !truncates(style.lineBreakMode) ? 0 : width;
    char numbers[96];
    // An infinite width is keyed as 0, the same unlimited layout createLayout builds. Alignment is
    // keyed only for several lines, matching createLayout.
    std::snprintf(numbers, sizeof numbers, "|%d|%g|%g|%d|%d|%d", style.font.weight(), style.font.pointSize(),
                  std::isfinite(usedWidth) ? usedWidth : 0.0, style.numberOfLines, int(style.lineBreakMode),
                  oneLine ? 0 : int(style.alignment));
    std::string key = text + '|' + style.font.familyList() + numbers;
    if (auto found = cache.find(key); found != cache.end())
        return found->second.get();
    // Clearing frees every cached layout, so a pointer returned earlier must not be used after a
    // later call here.
    if (cache.size() >= Capacity)
        cache.clear();
    return cache.emplace(std::move(key), createLayout(text, style, usedWidth)).first->second.get();
}

// The logical size, in points, of the first `lines` lines (all when 0).
CGSize layoutSize(PangoLayout* layout, int lines) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    CGSize size{double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE};
    if (lines > 0 && pango_layout_get_line_count(layout) > lines) {
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        for (int line = 1; line < lines; ++line)
            pango_layout_iter_next_line(iter);
        int top = 0;
        int bottom = 0;
        pango_layout_iter_get_line_yrange(iter, &top, &bottom);
        pango_layout_iter_free(iter);
        size.height = double(bottom) / PANGO_SCALE;
    }
    return size;
}

} // namespace

CGSize TextLayout::measure(const std::string& text, const TextStyle& style, CGFloat maxWidth) {
    // Empty text measures zero without building a layout.
    if (text.empty())
        return {};
    return layoutSize(cachedLayout(text, style, maxWidth), style.numberOfLines);
}

CGFloat TextLayout::lineHeight(const UIFont& font) {
    auto description = describe(font);
    PangoFontMetrics* metrics = pango_context_get_metrics(sharedContext(), description.get(), nullptr);
    // Ascent plus descent of the font, with no extra line spacing.
    CGFloat height = double(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
    pango_font_metrics_unref(metrics);
    return height;
}

void TextLayout::draw(cairo_t* cairo, const std::string& text, const TextStyle& style, const CGRect& rect,
                      TextVerticalAlignment vertical) {
    // Nothing is drawn for empty text or a rectangle without width.
    if (text.empty() || rect.width() <= 0)
        return;
    PangoLayout* layout = cachedLayout(text, style, rect.width());
    CGSize size = layoutSize(layout, style.numberOfLines);

    // Horizontal placement of one line inside the rectangle (pango aligns several lines).
    CGFloat x = rect.minX();
    // Negative when the line is wider than the rectangle.
    CGFloat freeWidth = rect.width() - size.width;
    if (style.numberOfLines == 1) {
        if (style.alignment == NSTextAlignment::Center)
            x += freeWidth / 2;
        else if (style.alignment == NSTextAlignment::Right)
            x += freeWidth;
        // A line wider than the rectangle starts at its left edge and is cut at the right.
        if (freeWidth < 0)
            x = rect.minX();
    }
    CGFloat y = rect.minY();
    // Otherwise the text starts at the top; centring 20 points of text in a 30-point rectangle
    // moves it down 5.
    if (vertical == TextVerticalAlignment::Center)
        y += (rect.height() - size.height) / 2;

    cairo_save(cairo);
    // Text never spills sideways out of its rectangle; like the platform's labels, it may spill
    // above and below a rectangle lower than its lines.
    cairo_rectangle(cairo, rect.minX(), rect.minY() - size.height, rect.width(), rect.height() + 2 * size.height);
    cairo_clip(cairo);
    // The colour is only clamped here; any fade must already be in the style's colour.
    cairo_set_source_rgba(cairo, std::clamp(style.color.red(), 0.0, 1.0), std::clamp(style.color.green(), 0.0, 1.0),
                          std::clamp(style.color.blue(), 0.0, 1.0), std::clamp(style.color.alpha(), 0.0, 1.0));
    cairo_move_to(cairo, x, y);
    // Only a line limit that the layout exceeds needs drawing line by line; everything else draws
    // the whole layout at once.
    if (style.numberOfLines > 1 && pango_layout_get_line_count(layout) > style.numberOfLines) {
        // Lines past the limit are not drawn.
        PangoLayoutIter* iter = pango_layout_get_iter(layout);
        int line = 0;
        do {
            // Each line is drawn from its baseline, measured from the layout's top, and shifted by
            // its own x, which carries Pango's alignment.
            int baseline = pango_layout_iter_get_baseline(iter);
            PangoRectangle logical;
            pango_layout_iter_get_line_extents(iter, nullptr, &logical);
            cairo_move_to(cairo, x + double(logical.x) / PANGO_SCALE, y + double(baseline) / PANGO_SCALE);
            pango_cairo_show_layout_line(cairo, pango_layout_iter_get_line_readonly(iter));
        } while (++line < style.numberOfLines && pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
    } else {
        pango_cairo_show_layout(cairo, layout);
    }
    cairo_restore(cairo);
}

} // namespace zembu
