#pragma once

#include "platform/graphics/Geometry.h"

namespace zembu {

// The paths the app draws: rectangles, with or without rounded corners.
class UIBezierPath {
public:
    static UIBezierPath bezierPathWithRect(const CGRect& rect) { return UIBezierPath(rect, 0); }
    static UIBezierPath bezierPathWithRoundedRect(const CGRect& rect, CGFloat cornerRadius) {
        return UIBezierPath(rect, cornerRadius);
    }

    const CGRect& bounds() const { return m_bounds; }
    // As drawn: never more than half the shorter side, never negative.
    CGFloat cornerRadius() const;

    bool operator==(const UIBezierPath&) const = default;

private:
    UIBezierPath(const CGRect& bounds, CGFloat cornerRadius) : m_bounds(bounds), m_cornerRadius(cornerRadius) {}

    CGRect m_bounds;
    CGFloat m_cornerRadius = 0;
};

} // namespace zembu
