/*
 * Clamps the stored corner radius when it is read: a 40×10 rectangle with radius 8 draws radius 5.
 */
#include "platform/graphics/UIBezierPath.h"

#include <algorithm>

namespace zembu {

CGFloat UIBezierPath::cornerRadius() const {
    CGFloat limit = std::min(std::abs(m_bounds.width()), std::abs(m_bounds.height())) / 2;
    return std::clamp(m_cornerRadius, 0.0, limit);
}

} // namespace zembu
