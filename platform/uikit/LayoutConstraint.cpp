/*
 * Builds a stored constraint and renders it as text for logs. Helpers sort attributes by axis and
 * by whether they are sizes.
 */
#include "platform/uikit/LayoutConstraint.h"

#include "platform/uikit/UIView.h"

#include <cstdio>

namespace zembu {

LayoutConstraint::LayoutConstraint(const UIView& first, NSLayoutAttribute firstAttribute,
                                   std::optional<LayoutAnchor> second, CGFloat multiplier, CGFloat constant)
    : m_first(&first), m_firstAttribute(firstAttribute), m_multiplier(multiplier), m_constant(constant) {
    // A second anchor with no view counts as none, leaving the constant-only form. The serial is
    // taken now, while the view is known to be alive.
    if (second && second->view) {
        m_second = second->view;
        m_secondSerial = second->view->serial();
        m_secondAttribute = second->attribute;
    }
}

std::string LayoutConstraint::description() const {
    char numbers[64];
    // A width tied to another view with multiplier 0.5 and constant 8 reads "UILabel.width =
    // view.width × 0.5 + 8"; with no second item it reads "UILabel.width = 44".
    std::string text = m_first->className() + "." + attributeName(m_firstAttribute) + " = ";
    if (m_second) {
        // %g drops trailing zeros, so 1 prints as 1 and not 1.000000.
        std::snprintf(numbers, sizeof numbers, " × %g + %g", m_multiplier, m_constant);
        text += std::string(m_second == m_first ? "self" : "view") + "." + attributeName(m_secondAttribute) + numbers;
    } else {
        std::snprintf(numbers, sizeof numbers, "%g", m_constant);
        text += numbers;
    }
    return text;
}

// Only these four count as horizontal; Top, Bottom, Height and CenterY are vertical.
bool isHorizontal(NSLayoutAttribute attribute) {
    return attribute == NSLayoutAttribute::Left || attribute == NSLayoutAttribute::Right ||
           attribute == NSLayoutAttribute::Width || attribute == NSLayoutAttribute::CenterX;
}

bool isSize(NSLayoutAttribute attribute) {
    return attribute == NSLayoutAttribute::Width || attribute == NSLayoutAttribute::Height;
}

const char* attributeName(NSLayoutAttribute attribute) {
    switch (attribute) {
    case NSLayoutAttribute::Left:
        return "left";
    case NSLayoutAttribute::Right:
        return "right";
    case NSLayoutAttribute::Top:
        return "top";
    case NSLayoutAttribute::Bottom:
        return "bottom";
    case NSLayoutAttribute::Width:
        return "width";
    case NSLayoutAttribute::Height:
        return "height";
    case NSLayoutAttribute::CenterX:
        return "centerX";
    case NSLayoutAttribute::CenterY:
        return "centerY";
    }
    // Reached only for a value that is none of the enumerators.
    return "?";
}

} // namespace zembu
