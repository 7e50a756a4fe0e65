/*
 * Tests the UIImage helpers on a simulated main screen that is reset before and after each test.
 * The helpers covered are solid-colour images sized to a frame, corner rounding and its radius
 * rule, scaling and cropping. The tests also capture part of a view and decode an animated GIF,
 * whose frames are repeated in proportion to their delays. redImage draws red into an opaque
 * context at scale 1 and takes the image, giving a source whose pixels match its points.
 */
#include "Utils/UIImage+Zembu.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"
#include "support/GifWriter.h"

#include <gtest/gtest.h>

namespace zembu {
namespace {

class UIImageZembuTest : public ::testing::Test {
protected:
    // The screen is shared process state; a mode set by one test, such as scale 3, must not reach
    // the next.
    void SetUp() override { UIScreen::mainScreen().reset(); }
    void TearDown() override { UIScreen::mainScreen().reset(); }

    // A 100 x 60 point image at scale 1, red.
    static std::shared_ptr<UIImage> redImage(CGSize size = {100, 60}) {
        UIGraphicsImageContext context(size, UIGraphicsOpacity::Opaque, 1);
        context.context().fillRect({{0, 0}, size}, UIColor::redColor());
        return context.takeImage();
    }
};

TEST_F(UIImageZembuTest, ImageWithColorHasTheFramesSizeAtTheScreensScale) {
    const UIColor shade(0, 0, 0, 0.17);
    // On the default screen, a 125 x 49 frame gives 250 x 98 pixels, so the default scale is 2;
    // the far corner pixel (249, 97) still carries the shade.
    auto image = imageWithColor(shade, {0, 0, 125, 49});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (CGSize{125, 49}));
    EXPECT_EQ(image->cgImage()->width(), 250);
    EXPECT_EQ(image->cgImage()->height(), 98);
    EXPECT_TRUE(image->cgImage()->colorAtPixel(249, 97).isApproximately(shade, 0.01));

    UIScreen::mainScreen().setMode({{320, 568}, 3});
    // At scale 3, the image is the frame's 20 points wide (60 pixels), but the colour is drawn at
    // the frame's x of 10. Pixels 0 to 29 stay clear and pixels 30 to 59 are red.
    auto shifted = imageWithColor(UIColor::redColor(), {10, 0, 20, 10});
    EXPECT_EQ(shifted->cgImage()->width(), 60);
    EXPECT_EQ(shifted->cgImage()->colorAtPixel(5, 5).alpha(), 0) << "left of the shifted rectangle";
    EXPECT_TRUE(shifted->cgImage()->colorAtPixel(40, 5).isApproximately(UIColor::redColor(), 0.01));

    // A frame of zero width gives no image.
    EXPECT_FALSE(imageWithColor(shade, {0, 0, 0, 49}));
}

TEST_F(UIImageZembuTest, RoundedCornerRadiusRule) {
    struct Case {
        CGFloat radius;
        CGFloat used;
    };
    // For a 100 x 60 image, a radius above 60, such as 80, becomes 30. Radii up to 60 are kept as
    // they are, and a negative one becomes 0.
    for (auto [radius, used] : {Case{80, 30}, Case{45, 45}, Case{60, 60}, Case{-5, 0}, Case{10, 10}})
        EXPECT_EQ(roundedCornerRadius({100, 60}, radius), used) << radius;

    // The rounded image has scale 2 though its source has scale 1, so pixel (100, 60) is its
    // centre, which stays red, while (2, 2) falls in the cut corner.
    auto rounded = roundedCornerImageWithCornerRadius(*redImage(), 80);
    ASSERT_TRUE(rounded);
    EXPECT_EQ(rounded->size(), (CGSize{100, 60}));
    EXPECT_EQ(rounded->scale(), 2);
    EXPECT_EQ(rounded->cgImage()->colorAtPixel(2, 2).alpha(), 0) << "the corner is cut";
    EXPECT_TRUE(rounded->cgImage()->colorAtPixel(100, 60).isApproximately(UIColor::redColor(), 0.01));
    auto square = roundedCornerImageWithCornerRadius(*redImage(), -5);
    EXPECT_TRUE(square->cgImage()->colorAtPixel(0, 0).isApproximately(UIColor::redColor(), 0.01));
}

TEST_F(UIImageZembuTest, ScalingCroppingAndCapturing) {
    // Scaling gives scale 1, so 30 points are 30 pixels; a zero dimension gives no image.
    auto scaled = scaleToSize(*redImage(), {30, 20});
    EXPECT_EQ(scaled->scale(), 1);
    EXPECT_EQ(scaled->cgImage()->width(), 30);
    EXPECT_FALSE(scaleToSize(*redImage(), {0, 20}));

    // A 40 x 40 crop about (10, 10) spans -10 to 30 and is cut to the bitmap's 0 to 30, so it is
    // 30 x 30. A centre far outside the image leaves nothing, so no image.
    auto cropped = croppingForCenterAndSize(*redImage(), {10, 10}, {40, 40});
    ASSERT_TRUE(cropped);
    EXPECT_EQ(cropped->size(), (CGSize{30, 30})) << "cut to the bitmap";
    EXPECT_FALSE(croppingForCenterAndSize(*redImage(), {500, 500}, {10, 10}));

    auto view = UIView::create({0, 0, 100, 100});
    view->setBackgroundColor(UIColor::whiteColor());
    auto blue = UIView::create({50, 50, 50, 50});
    blue->setBackgroundColor(UIColor::blueColor());
    view->addSubview(blue);
    // The capture reports scale 1 but has the screen's pixels: a 100-point view gives 200 pixels.
    // A 50-point rectangle at (50, 50) gives 100 pixels, all of the blue subview.
    auto whole = captureScreen(*view, {0, 0, 100, 100});
    EXPECT_EQ(whole->scale(), 1);
    EXPECT_EQ(whole->cgImage()->width(), 200);
    auto corner = captureScreen(*view, {50, 50, 50, 50});
    EXPECT_EQ(corner->cgImage()->width(), 100);
    EXPECT_TRUE(corner->cgImage()->colorAtPixel(10, 10).isApproximately(UIColor::blueColor(), 0.01))
        << "the rectangle's part of the view";
}

TEST_F(UIImageZembuTest, AnimatedGifRepeatsFramesByTheirCommonDelay) {
    // The three frames are red, green and blue, with delays of 10, 20 and 5, read back as 0.1 s,
    // 0.2 s and 0.05 s raised to 0.1 s.
    auto data = testing::makeGif(2, 2, {{255, 0, 0, 10}, {0, 255, 0, 20}, {0, 0, 255, 5}});
    auto source = CGImageSource::createWithData(data);
    ASSERT_TRUE(source);
    EXPECT_DOUBLE_EQ(delayForImageAtIndex(0, *source), 0.1);
    EXPECT_DOUBLE_EQ(delayForImageAtIndex(1, *source), 0.2);
    EXPECT_DOUBLE_EQ(delayForImageAtIndex(2, *source), 0.1) << "0.05 s counts as 0.1 s";

    // Delays of 100, 200 and 100 ms have a common divisor of 100, so the frames repeat 1, 2 and 1
    // times. That makes 4 frames lasting 0.4 s, with green only in the middle two.
    auto animated = animatedImageWithData(data);
    ASSERT_TRUE(animated);
    ASSERT_EQ(animated->images().size(), 4u);
    EXPECT_DOUBLE_EQ(animated->duration(), 0.4);
    std::vector<double> greens;
    for (const auto& frame : animated->images())
        greens.push_back(frame->cgImage()->colorAtPixel(0, 0).green());
    EXPECT_EQ(greens, (std::vector<double>{0, 1, 1, 0}));
    EXPECT_EQ(animated->size(), (CGSize{2, 2}));

    // Bytes that are not an image give no animation.
    EXPECT_FALSE(animatedImageWithData(std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(UIImageZembuTest, GreatestCommonDivisor) {
    // An empty list gives 1; 100 and 150 give 50; a single delay gives itself.
    EXPECT_EQ(gcdForArray({}), 1);
    std::vector<std::int64_t> delays{100, 150};
    EXPECT_EQ(gcdForArray(delays), 50);
    std::vector<std::int64_t> one{70};
    EXPECT_EQ(gcdForArray(one), 70);
}

} // namespace
} // namespace zembu
