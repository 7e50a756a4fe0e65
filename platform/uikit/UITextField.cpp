/*
 * Keeps a one-line field's text and placeholder, edits the text from keyboard input, and measures
 * and draws whichever one is shown. A newline in input is never inserted: it commits the text
 * typed before it and then asks the delegate about return. An attributed placeholder supplies the
 * placeholder string, font and colour.
 */
#include "platform/uikit/UITextField.h"

#include "platform/graphics/GraphicsContext.h"

#include <cmath>

namespace zembu {

namespace {
// The platform's placeholder grey.
constexpr UIColor PlaceholderColor{0, 0, 0.0980392, 0.22};

// The keyboard's delete key: the last code point goes.
void dropLastCodePoint(std::string& text) {
    // Pops UTF-8 bytes from the end until one that is not a continuation byte (10xxxxxx) goes, so
    // a whole character is removed: for "é" stored as C3 A9, A9 goes first, then C3 ends the loop.
    // Empty text stays empty.
    while (!text.empty()) {
        unsigned char last = static_cast<unsigned char>(text.back());
        text.pop_back();
        if ((last & 0xC0) != 0x80)
            break;
    }
}
} // namespace

std::shared_ptr<UITextField> UITextField::create(const CGRect& frame) {
    return std::shared_ptr<UITextField>(new UITextField(frame));
}

UITextField::UITextField(const CGRect& frame) : UIControl(frame) {}

void UITextField::setText(std::string text) {
    if (text == m_text)
        return;
    m_text = std::move(text);
    invalidateIntrinsicContentSize();
}

std::string UITextField::placeholder() const {
    return m_attributedPlaceholder ? m_attributedPlaceholder->string() : m_placeholder;
}

void UITextField::setPlaceholder(std::string placeholder) {
    m_placeholder = std::move(placeholder);
    m_attributedPlaceholder.reset();
}

void UITextField::setAttributedPlaceholder(std::optional<NSAttributedString> placeholder) {
    m_attributedPlaceholder = std::move(placeholder);
    // Mirrors the attributed string's text into the plain placeholder, or clears it when the
    // attributed one is removed.
    m_placeholder = m_attributedPlaceholder ? m_attributedPlaceholder->string() : std::string();
}

void UITextField::setFont(const UIFont& font) {
    m_font = font;
    invalidateIntrinsicContentSize();
}

void UITextField::insertText(std::string_view text) {
    // Holds the field alive while the delegate runs, in case the callback drops the last owner.
    auto keepAlive = weak_from_this().lock();
    std::string typed;
    for (char c : text) {
        if (c != '\n') {
            typed += c;
            continue;
        }
        if (!typed.empty())
            setText(m_text + typed);
        typed.clear();
        if (auto listener = delegate())
            listener->textFieldShouldReturn(*this);
    }
    if (!typed.empty())
        setText(m_text + typed);
}

void UITextField::deleteBackward() {
    std::string text = m_text;
    dropLastCodePoint(text);
    setText(std::move(text));
}

void UITextField::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
    UIControl::touchesEnded(touches, event);
    // Only a touch lifted inside the bounds focuses the field; a touch that slid out first does
    // not.
    if (!touches.empty() && bounds().contains(touches.front()->locationInView(this)))
        becomeFirstResponder();
}

CGSize UITextField::intrinsicContentSize() const {
    TextStyle style;
    style.font = m_font;
    CGSize text = TextLayout::measure(m_text.empty() ? placeholder() : m_text, style);
    // The height never falls below one line of the font, so an empty field with no placeholder
    // keeps its height; sizes round up to whole points, so 42.3 wide becomes 43.
    return {std::ceil(text.width), std::ceil(std::max(text.height, m_font.lineHeight()))};
}

void UITextField::drawLayerContent(GraphicsContext& context, const CGRect& rect) const {
    TextStyle style;
    style.font = m_font;
    style.alignment = m_textAlignment;
    style.lineBreakMode = NSLineBreakMode::ByTruncatingTail;
    if (!m_text.empty()) {
        style.color = m_textColor;
        context.drawText(m_text, style, rect, TextVerticalAlignment::Center);
        return;
    }
    const NSAttributes* attributes = m_attributedPlaceholder ? &m_attributedPlaceholder->attributes() : nullptr;
    if (attributes && attributes->font)
        style.font = *attributes->font;
    style.color = attributes && attributes->foregroundColor ? *attributes->foregroundColor : PlaceholderColor;
    context.drawText(placeholder(), style, rect, TextVerticalAlignment::Center);
}

} // namespace zembu
