/*
 * Computes rectangle intersections and outward-rounded integral bounds, and formats points, sizes
 * and rectangles as text with %g, so whole values print without decimals.
 */
#include "platform/graphics/Geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zembu {

CGRect CGRect::intersection(const CGRect& other) const {
    CGFloat left = std::max(minX(), other.minX());
    CGFloat top = std::max(minY(), other.minY());
    CGFloat right = std::min(maxX(), other.maxX());
    CGFloat bottom = std::min(maxY(), other.maxY());
    // Rectangles that only touch count as no overlap: (0,0,10,10) and (10,0,5,5) give right ==
    // left == 10, so the default zero rectangle comes back.
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

CGRect CGRect::integral() const {
    // Each edge is rounded outward on its own: (0.5, 0, 2, 1) gives left 0 and right ceil(2.5) =
    // 3, so the width becomes 3.
    CGFloat left = std::floor(minX());
    CGFloat top = std::floor(minY());
    return {left, top, std::ceil(maxX()) - left, std::ceil(maxY()) - top};
}

namespace {

std::string number(CGFloat value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

std::string describe(CGPoint point) { return "(" + number(point.x) + ", " + number(point.y) + ")"; }

std::string describe(CGSize size) { return "(" + number(size.width) + ", " + number(size.height) + ")"; }

std::string describe(const CGRect& rect) {
    return "(" + number(rect.origin.x) + ", " + number(rect.origin.y) + ", " + number(rect.size.width) + ", " +
           number(rect.size.height) + ")";
}

} // namespace zembu
