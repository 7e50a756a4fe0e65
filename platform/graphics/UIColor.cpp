/*
 * Compares colours component by component within a tolerance, and formats them as text.
 */
#include "platform/graphics/UIColor.h"

#include <cmath>
#include <cstdio>

namespace zembu {

bool UIColor::isApproximately(const UIColor& other, double tolerance) const {
    // Alpha counts like the colour components, so an opaque and a translucent red are not
    // approximately equal.
    return std::abs(m_red - other.m_red) <= tolerance && std::abs(m_green - other.m_green) <= tolerance &&
           std::abs(m_blue - other.m_blue) <= tolerance && std::abs(m_alpha - other.m_alpha) <= tolerance;
}

std::string UIColor::description() const {
    char text[96];
    // With %.4g each component keeps four significant digits, so 0.123456 prints as 0.1235.
    std::snprintf(text, sizeof text, "UIColor(%.4g, %.4g, %.4g, %.4g)", m_red, m_green, m_blue, m_alpha);
    return text;
}

} // namespace zembu
