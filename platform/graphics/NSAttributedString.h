#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"

#include <optional>
#include <string>

namespace zembu {

// The text attributes the app uses: font and foreground colour. An absent attribute leaves the
// drawing view's own font or colour in force.
struct NSAttributes {
    std::optional<UIFont> font;
    std::optional<UIColor> foregroundColor;
};

// A text with one set of attributes over its whole length.
class NSAttributedString {
public:
    NSAttributedString() = default;
    explicit NSAttributedString(std::string string, NSAttributes attributes = {})
        : m_string(std::move(string)), m_attributes(std::move(attributes)) {}

    const std::string& string() const { return m_string; }
    const NSAttributes& attributes() const { return m_attributes; }
    bool empty() const { return m_string.empty(); }

    // The size of the text on one line, in points (fractional); the system font of 12 points when
    // no font is given, as the platform measures.
    CGSize size() const;

private:
    std::string m_string;
    NSAttributes m_attributes;
};

} // namespace zembu
