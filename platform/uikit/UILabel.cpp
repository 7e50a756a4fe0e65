/*
 * Draws a single run of text, plain or attributed, vertically centred in the label's bounds. The
 * plain text always mirrors whatever is shown. style merges the attributed string's font and
 * colour over the label's own settings. Setters that can change the text's measured size
 * invalidate the intrinsic content size; colour and alignment do not.
 */
#include "platform/uikit/UILabel.h"

#include "platform/graphics/GraphicsContext.h"

#include <cmath>

namespace zembu {

std::shared_ptr<UILabel> UILabel::create(const CGRect& frame) { return std::shared_ptr<UILabel>(new UILabel(frame)); }

UILabel::UILabel(const CGRect& frame) : UIView(frame) { setUserInteractionEnabled(false); }

// When attributed text is set, its string is the text.
const std::string& UILabel::text() const { return m_attributedText ? m_attributedText->string() : m_text; }

void UILabel::setText(std::string text) {
    // The early return applies only to plain text; setting text while attributed text exists
    // always clears the attributes, even if the string is the same.
    if (!m_attributedText && text == m_text)
        return;
    m_text = std::move(text);
    m_attributedText.reset();
    invalidateIntrinsicContentSize();
}

void UILabel::setAttributedText(std::optional<NSAttributedString> text) {
    m_attributedText = std::move(text);
    // m_text mirrors the attributed string, or becomes empty when it is cleared.
    m_text = m_attributedText ? m_attributedText->string() : std::string();
    invalidateIntrinsicContentSize();
}

void UILabel::setFont(const UIFont& font) {
    m_font = font;
    invalidateIntrinsicContentSize();
}

void UILabel::setNumberOfLines(int lines) {
    m_numberOfLines = lines;
    invalidateIntrinsicContentSize();
}

void UILabel::setLineBreakMode(NSLineBreakMode mode) {
    m_lineBreakMode = mode;
    invalidateIntrinsicContentSize();
}

TextStyle UILabel::style() const {
    TextStyle style;
    const NSAttributes* attributes = m_attributedText ? &m_attributedText->attributes() : nullptr;
    // A font or colour in the attributed text's attributes overrides the label's own; every other
    // style field comes from the label.
    style.font = attributes && attributes->font ? *attributes->font : m_font;
    style.color = attributes && attributes->foregroundColor ? *attributes->foregroundColor : m_textColor;
    style.alignment = m_textAlignment;
    style.numberOfLines = m_numberOfLines;
    style.lineBreakMode = m_lineBreakMode;
    return style;
}

CGSize UILabel::intrinsicContentSize() const {
    // Empty text measures as zero, not as one empty line.
    if (text().empty())
        return {0, 0};
    // A single-line label is measured without wrapping (width 0); a multi-line one wraps at its
    // current width.
    CGFloat wrapWidth = m_numberOfLines == 1 ? 0 : bounds().width();
    CGSize size = TextLayout::measure(text(), style(), wrapWidth);
    // Rounding is upward, so a measured 40.2 x 20.3 becomes 41 x 21 and the text is never clipped.
    return {std::ceil(size.width), std::ceil(size.height)};
}

void UILabel::drawLayerContent(GraphicsContext& context, const CGRect& rect) const {
    context.drawText(text(), style(), rect, TextVerticalAlignment::Center);
}

} // namespace zembu
