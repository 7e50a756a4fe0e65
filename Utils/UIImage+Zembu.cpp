/*
 * Draws, cuts, rescales and rounds images through a temporary image context, and builds animated
 * images from GIF sources. Each drawing helper opens a context, returns no image when the context
 * is invalid, draws, then takes the image. The animation path reads every frame and its delay,
 * finds the delays' common divisor and repeats frames so that one fixed step per image keeps their
 * timing.
 */
#include "Utils/UIImage+Zembu.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"

#include <algorithm>
#include <vector>

namespace zembu {

namespace {

CGFloat screenScale() { return UIScreen::mainScreen().scale(); }

// Euclid's algorithm after putting the larger value first; a zero argument gives the other one, so
// (0, 100) gives 100.
std::int64_t gcdOfPair(std::int64_t a, std::int64_t b) {
    if (a < b)
        std::swap(a, b);
    while (b != 0) {
        std::int64_t remainder = a % b;
        a = b;
        b = remainder;
    }
    return a;
}

} // namespace

std::shared_ptr<UIImage> imageWithColor(const UIColor& color, const CGRect& frame) {
    UIGraphicsImageContext context(frame.size, UIGraphicsOpacity::Transparent, screenScale());
    if (!context.isValid())
        return nullptr;
    context.context().fillRect(frame, color);
    return context.takeImage();
}

std::shared_ptr<UIImage> captureScreen(UIView& view, const CGRect& rect) {
    UIGraphicsImageContext context(rect.size, UIGraphicsOpacity::Transparent, screenScale());
    if (!context.isValid())
        return nullptr;
    // The rectangle's origin moves the layer, so the image shows the rectangle's part of it.
    context.context().translate(-rect.minX(), -rect.minY());
    view.layer()->renderInContext(context.context());
    auto drawn = context.takeImage();
    // Rewrapped at scale 1, the image's point size equals its pixel size, which is the rectangle's
    // size times the screen scale.
    return std::make_shared<UIImage>(drawn->cgImage(), 1);
}

std::shared_ptr<UIImage> scaleToSize(const UIImage& image, CGSize size) {
    UIGraphicsImageContext context(size, UIGraphicsOpacity::Transparent, 1.0);
    if (!context.isValid())
        return nullptr;
    context.context().drawImage(image, CGRect({0, 0}, size));
    return context.takeImage();
}

std::shared_ptr<UIImage> croppingForCenterAndSize(const UIImage& image, CGPoint center, CGSize size) {
    if (!image.cgImage())
        return nullptr;
    // The centre minus half the size: centre (50, 50) and size 20×20 give the rectangle (40, 40,
    // 20, 20).
    CGRect rect(center.x - size.width / 2, center.y - size.height / 2, size.width, size.height);
    auto cut = image.cgImage()->createWithImageInRect(rect);
    return cut ? std::make_shared<UIImage>(std::move(cut), 1) : nullptr;
}

CGFloat roundedCornerRadius(CGSize size, CGFloat radius) {
    CGFloat shorter = std::min(size.width, size.height);
    // For a 100×60 size, radius 80 gives 30, radius 40 stays 40, and radius -5 gives 0.
    if (radius < 0)
        return 0;
    if (radius > shorter)
        return shorter / 2;
    return radius;
}

std::shared_ptr<UIImage> roundedCornerImageWithCornerRadius(const UIImage& image, CGFloat radius) {
    CGSize size = image.size();
    UIGraphicsImageContext context(size, UIGraphicsOpacity::Transparent, screenScale());
    if (!context.isValid())
        return nullptr;
    CGRect rect({0, 0}, size);
    // Clipping before drawing keeps the corners outside the rounded path transparent.
    context.context().clipToPath(UIBezierPath::bezierPathWithRoundedRect(rect, roundedCornerRadius(size, radius)));
    context.context().drawImage(image, rect);
    return context.takeImage();
}

std::shared_ptr<UIImage> animatedImageWithData(std::span<const std::uint8_t> data) {
    auto source = CGImageSource::createWithData(data);
    return source ? animatedImageWithSource(*source) : nullptr;
}

std::shared_ptr<UIImage> animatedImageWithSource(const CGImageSource& source) {
    std::vector<std::int64_t> delays;
    std::vector<std::shared_ptr<UIImage>> frames;
    for (std::size_t index = 0; index < source.count(); ++index) {
        frames.push_back(std::make_shared<UIImage>(source.createImageAtIndex(index)));
        // Delays are kept in whole milliseconds, truncated, so 0.1 s gives 100.
        delays.push_back(std::int64_t(delayForImageAtIndex(std::int64_t(index), source) * 1000));
    }
    std::int64_t total = 0;
    for (std::int64_t delay : delays)
        total += delay;
    std::int64_t step = gcdForArray(delays);
    std::vector<std::shared_ptr<UIImage>> shown;
    for (std::size_t index = 0; index < frames.size(); ++index) {
        // Delays of 100, 200 and 300 give a step of 100, so the frames appear 1, 2 and 3 times:
        // six images over 0.6 seconds.
        for (std::int64_t repeat = 0; repeat < delays[index] / step; ++repeat)
            shown.push_back(frames[index]);
    }
    return UIImage::animatedImageWithImages(std::move(shown), double(total) / 1000.0);
}

double delayForImageAtIndex(std::int64_t index, const CGImageSource& source) {
    double delay = 0;
    if (index >= 0) {
        if (auto gif = source.gifPropertiesAtIndex(std::size_t(index))) {
            delay = gif->unclampedDelayTime.value_or(0);
            // A zero unclamped delay falls back to the clamped one; a result that is missing or
            // zero ends at the 0.1 s floor.
            if (delay == 0)
                delay = gif->delayTime.value_or(0);
        }
    }
    return std::max(delay, 0.1);
}

std::int64_t gcdForArray(std::span<const std::int64_t> values) {
    if (values.empty())
        return 1;
    // Starting from the first value, pairing it with itself leaves it unchanged.
    std::int64_t result = values.front();
    for (std::int64_t value : values)
        result = gcdOfPair(result, value);
    return result;
}

} // namespace zembu
