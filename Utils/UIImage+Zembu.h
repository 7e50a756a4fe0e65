#pragma once

#include "platform/graphics/CGImageSource.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"

#include <cstdint>
#include <memory>
#include <span>

namespace zembu {

class UIView;

// Image helpers of the app. Drawing helpers draw at the main screen's scale unless they say
// otherwise, and give no image for a size without area.

// An image of the frame's size with the frame's rectangle filled with the colour.
std::shared_ptr<UIImage> imageWithColor(const UIColor& color, const CGRect& frame);
// The view's layer as drawn, cut to `rect` (the view's points), as an image of scale 1.
std::shared_ptr<UIImage> captureScreen(UIView& view, const CGRect& rect);
// The image redrawn at `size`, at scale 1.
std::shared_ptr<UIImage> scaleToSize(const UIImage& image, CGSize size);
// The part of `size` pixels around `center` (pixels) of the image's bitmap, at scale 1; none when
// that part lies outside the bitmap.
std::shared_ptr<UIImage> croppingForCenterAndSize(const UIImage& image, CGPoint center, CGSize size);
// The image with corners rounded by `radius`, as `roundedCornerRadius` settles it.
std::shared_ptr<UIImage> roundedCornerImageWithCornerRadius(const UIImage& image, CGFloat radius);
// The radius used for an image of `size`: 0 for a negative radius, half the shorter side for a
// radius above the shorter side, else the radius itself.
CGFloat roundedCornerRadius(CGSize size, CGFloat radius);

// An animated image of GIF data: each frame repeated delay/g times, g the frames' common divisor
// in milliseconds, over the total of the delays. None for data that is no image.
std::shared_ptr<UIImage> animatedImageWithData(std::span<const std::uint8_t> data);
std::shared_ptr<UIImage> animatedImageWithSource(const CGImageSource& source);
// A frame's delay in seconds: the unclamped GIF delay, else the clamped one, at least 0.1.
double delayForImageAtIndex(std::int64_t index, const CGImageSource& source);
// The greatest common divisor of the numbers; 1 for none.
std::int64_t gcdForArray(std::span<const std::int64_t> values);

} // namespace zembu
