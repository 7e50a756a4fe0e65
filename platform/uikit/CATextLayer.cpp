/*
 * Turns the text layer's settings into a text style and draws its string from the top of the
 * layer's bounds.
 */
#include "platform/uikit/CATextLayer.h"

#include "platform/graphics/GraphicsContext.h"

namespace zembu {

std::shared_ptr<CATextLayer> CATextLayer::create() { return std::shared_ptr<CATextLayer>(new CATextLayer); }

void CATextLayer::drawInContext(GraphicsContext& context, const CGRect& rect) const {
    TextStyle style;
    // Attributes the string lacks fall back to Helvetica 36 and white.
    style.font = m_string.attributes().font.value_or(UIFont::fontWithName("Helvetica", 36));
    style.color = m_string.attributes().foregroundColor.value_or(UIColor::whiteColor());
    // Natural and Left both map to left alignment.
    switch (m_alignmentMode) {
    case CATextLayerAlignmentMode::Center:
        style.alignment = NSTextAlignment::Center;
        break;
    case CATextLayerAlignmentMode::Right:
        style.alignment = NSTextAlignment::Right;
        break;
    case CATextLayerAlignmentMode::Justified:
        style.alignment = NSTextAlignment::Justified;
        break;
    default:
        style.alignment = NSTextAlignment::Left;
    }
    // Zero lines means as many as fit; an unwrapped layer gets one line.
    style.numberOfLines = m_wrapped ? 0 : 1;
    switch (m_truncationMode) {
    case CATextLayerTruncationMode::Start:
        style.lineBreakMode = NSLineBreakMode::ByTruncatingHead;
        break;
    case CATextLayerTruncationMode::Middle:
        style.lineBreakMode = NSLineBreakMode::ByTruncatingMiddle;
        break;
    case CATextLayerTruncationMode::End:
        style.lineBreakMode = NSLineBreakMode::ByTruncatingTail;
        break;
    case CATextLayerTruncationMode::None:
        // With no truncation mode, wrapped text breaks at words and unwrapped text is cut at the
        // edge.
        style.lineBreakMode = m_wrapped ? NSLineBreakMode::ByWordWrapping : NSLineBreakMode::ByClipping;
        break;
    }
    context.drawText(m_string.string(), style, rect, TextVerticalAlignment::Top);
}

} // namespace zembu
