#pragma once

#include <string>

namespace zembu {

// Lengths are in points; a screen of scale 2 has two pixels per point along each axis.
using CGFloat = double;

struct CGPoint {
    CGFloat x = 0;
    CGFloat y = 0;
    bool operator==(const CGPoint&) const = default;
};

struct CGSize {
    CGFloat width = 0;
    CGFloat height = 0;
    bool operator==(const CGSize&) const = default;
};

struct CGRect {
    CGPoint origin;
    CGSize size;

    constexpr CGRect() = default;
    constexpr CGRect(CGPoint origin, CGSize size) : origin(origin), size(size) {}
    constexpr CGRect(CGFloat x, CGFloat y, CGFloat width, CGFloat height) : origin{x, y}, size{width, height} {}
    bool operator==(const CGRect&) const = default;

    CGFloat minX() const { return origin.x; }
    CGFloat midX() const { return origin.x + size.width / 2; }
    CGFloat maxX() const { return origin.x + size.width; }
    CGFloat minY() const { return origin.y; }
    CGFloat midY() const { return origin.y + size.height / 2; }
    CGFloat maxY() const { return origin.y + size.height; }
    CGFloat width() const { return size.width; }
    CGFloat height() const { return size.height; }
    CGPoint center() const { return {midX(), midY()}; }

    // No area: zero or negative width or height.
    bool isEmpty() const { return !(size.width > 0 && size.height > 0); }
    // Half-open: the left and top edges are inside, the right and bottom edges are not.
    bool contains(CGPoint point) const {
        return point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
    }
    bool intersects(const CGRect& other) const { return !intersection(other).isEmpty(); }
    // The common part; an empty rectangle when there is none.
    CGRect intersection(const CGRect& other) const;
    CGRect offsetBy(CGFloat dx, CGFloat dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
    CGRect insetBy(CGFloat dx, CGFloat dy) const {
        return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
    }
    // The smallest rectangle of whole numbers that holds this one.
    CGRect integral() const;
};

struct UIEdgeInsets {
    CGFloat top = 0;
    CGFloat left = 0;
    CGFloat bottom = 0;
    CGFloat right = 0;
    bool operator==(const UIEdgeInsets&) const = default;
};

// The 3D transforms the app uses are scales; they are drawn about the layer's centre.
struct CATransform3D {
    CGFloat sx = 1;
    CGFloat sy = 1;
    CGFloat sz = 1;
    bool operator==(const CATransform3D&) const = default;
    bool isIdentity() const { return sx == 1 && sy == 1 && sz == 1; }
};

inline constexpr CATransform3D CATransform3DIdentity{};
inline constexpr CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz) { return {sx, sy, sz}; }

// Printed forms for logs and view dumps: "(10, 20)", "(0, 0, 320, 44.5)".
std::string describe(CGPoint point);
std::string describe(CGSize size);
std::string describe(const CGRect& rect);

} // namespace zembu
