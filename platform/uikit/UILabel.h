#pragma once

#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/TextLayout.h"
#include "platform/uikit/UIView.h"

#include <optional>
#include <string>

namespace zembu {

// Text drawn centred vertically in the label's bounds. Setting `text` drops the attributed text;
// attributes the attributed text lacks come from the label's font and colour. Takes no touches.
class UILabel : public UIView {
public:
    static std::shared_ptr<UILabel> create(const CGRect& frame = {});
    std::string className() const override { return "UILabel"; }

    const std::string& text() const;
    void setText(std::string text);
    const std::optional<NSAttributedString>& attributedText() const { return m_attributedText; }
    void setAttributedText(std::optional<NSAttributedString> text);
    const UIFont& font() const { return m_font; }
    void setFont(const UIFont& font);
    const UIColor& textColor() const { return m_textColor; }
    void setTextColor(const UIColor& colour) { m_textColor = colour; }
    NSTextAlignment textAlignment() const { return m_textAlignment; }
    void setTextAlignment(NSTextAlignment alignment) { m_textAlignment = alignment; }
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);
    NSLineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(NSLineBreakMode mode);

    // The text's size rounded up to whole points; several lines wrap at the label's width.
    CGSize intrinsicContentSize() const override;

    std::vector<ShownText> shownTexts() const override {
        return text().empty() ? std::vector<ShownText>{} : std::vector<ShownText>{{text(), bounds()}};
    }

protected:
    explicit UILabel(const CGRect& frame);
    void drawLayerContent(GraphicsContext& context, const CGRect& rect) const override;

private:
    TextStyle style() const;

    std::string m_text;
    std::optional<NSAttributedString> m_attributedText;
    UIFont m_font = UIFont::systemFontOfSize(17);
    UIColor m_textColor = UIColor::blackColor();
    NSTextAlignment m_textAlignment = NSTextAlignment::Natural;
    int m_numberOfLines = 1;
    NSLineBreakMode m_lineBreakMode = NSLineBreakMode::ByTruncatingTail;
};

} // namespace zembu
