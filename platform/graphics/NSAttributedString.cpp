#include "platform/graphics/NSAttributedString.h"

#include "platform/graphics/TextLayout.h"

namespace zembu {

// Measured through TextLayout with TextStyle's defaults apart from the font; the colour attribute
// plays no part.
CGSize NSAttributedString::size() const {
    TextStyle style;
    style.font = m_attributes.font.value_or(UIFont::systemFontOfSize(12));
    return TextLayout::measure(m_string, style);
}

} // namespace zembu
