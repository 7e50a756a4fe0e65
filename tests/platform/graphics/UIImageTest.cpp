/*
 * Checks UIImage loading and drawing against files in the fixture's data folder. SetUp makes that
 * folder the one imageNamed searches, and TearDown restores the old one. Files are made by drawing
 * into a UIGraphicsImageContext and writing PNG, or by stb_image_write for exact channel layouts.
 * Results are read back through CGImage sizes and colorAtPixel with small tolerances. The tests
 * cover scale from @2x names, grey, RGB and RGBA files, deferred decoding, the prepared copy
 * behind faded or stretched drawing, the shipped resources, context sizing, cropping and GIF
 * frames.
 */
#include "platform/graphics/CGImageSource.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/UIImage.h"
#include "support/GifWriter.h"
#include "support/PlatformFixture.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <fstream>
#include <iterator>

namespace zembu {
namespace {

class UIImageTest : public testing::PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        // The resources folder is a global on UIImage, so the old value is saved here and put back
        // in TearDown to keep it from leaking into other tests.
        m_savedFolder = UIImage::resourcesFolder();
        UIImage::setResourcesFolder(dataFolder());
    }
    void TearDown() override {
        UIImage::setResourcesFolder(m_savedFolder);
        PlatformFixture::TearDown();
    }
    // A PNG of `size` points at `scale`, filled with `colour`.
    void writeImage(const std::string& file, CGSize size, CGFloat scale, const UIColor& colour) {
        UIGraphicsImageContext context(size, UIGraphicsOpacity::Transparent, scale);
        context.context().fillRect({{0, 0}, size}, colour);
        // ASSERT in a helper only returns from the helper, so a failed write shows up later as a
        // missing file.
        ASSERT_TRUE(context.takeImage()->writePNG(dataFolder() / file));
    }

private:
    std::filesystem::path m_savedFolder;
};

TEST_F(UIImageTest, NamedImagesTakeTheirScaleFromTheFileName) {
    // Asked for as tab_home.png, the @2x file is found, giving scale 2, a size of 25×25 points and
    // a bitmap 50 pixels wide.
    writeImage("tab_home@2x.png", {25, 25}, 2, UIColor::redColor());
    writeImage("plain.png", {10, 20}, 1, UIColor::blueColor());
    std::ofstream(dataFolder() / "broken.png") << "not an image";

    auto named = UIImage::imageNamed("tab_home.png");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->scale(), 2);
    EXPECT_EQ(named->size(), (CGSize{25, 25}));
    EXPECT_EQ(named->cgImage()->width(), 50);
    EXPECT_TRUE(named->cgImage()->colorAtPixel(10, 10).isApproximately(UIColor::redColor(), 0.01));

    // A name without an extension still finds plain.png.
    auto plain = UIImage::imageNamed("plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->scale(), 1);
    EXPECT_EQ(plain->size(), (CGSize{10, 20}));

    // A missing file, undecodable contents and empty data each give no image rather than an empty
    // one.
    EXPECT_FALSE(UIImage::imageNamed("missing.png"));
    EXPECT_FALSE(UIImage::imageNamed("broken.png"));
    EXPECT_FALSE(UIImage::imageWithData({}));
}

// Opaque files (grey, RGB) and files with alpha take different ways into the bitmap.
TEST_F(UIImageTest, DecodedFilesKeepTheirColoursWithAndWithoutAlpha) {
    // Each array holds two pixels, left then right, in the channel layout named by its row.
    const std::uint8_t rgba[] = {0x10, 0x20, 0x30, 0xff, 0xff, 0x80, 0x00, 0x80};
    const std::uint8_t rgb[] = {0x10, 0x20, 0x30, 0xff, 0x80, 0x00};
    const std::uint8_t grey[] = {0x40, 0xc0};
    const UIColor dark(0x10 / 255.0, 0x20 / 255.0, 0x30 / 255.0, 1);
    const UIColor orange(1, 0x80 / 255.0, 0, 1);
    struct Case {
        const char* file;
        int channels;
        const std::uint8_t* pixels;
        UIColor left;
        UIColor right;
    } cases[] = {
        {"rgba.png", 4, rgba, dark, orange.colorWithAlphaComponent(0x80 / 255.0)},
        {"rgb.png", 3, rgb, dark, orange},
        {"grey.png", 1, grey, UIColor(0x40 / 255.0, 0x40 / 255.0, 0x40 / 255.0, 1), UIColor(0xc0 / 255.0, 0xc0 / 255.0, 0xc0 / 255.0, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The row stride is 2 × channels because each file is 2 pixels wide and 1 high, with no
        // padding.
        ASSERT_TRUE(stbi_write_png((dataFolder() / c.file).c_str(), 2, 1, c.channels, c.pixels, 2 * c.channels));
        auto image = UIImage::imageWithContentsOfFile(dataFolder() / c.file);
        ASSERT_TRUE(image);
        EXPECT_TRUE(image->cgImage()->colorAtPixel(0, 0).isApproximately(c.left, 0.005));
        EXPECT_TRUE(image->cgImage()->colorAtPixel(1, 0).isApproximately(c.right, 0.01));
    }
}

// A large image decodes on its own thread; its size is known at once and its pixels on first use.
TEST_F(UIImageTest, LargeNamedImagesDecodeMeanwhileAndABrokenOneStaysClear) {
    writeImage("backdrop@2x.png", {300, 300}, 2, UIColor::redColor());
    auto backdrop = UIImage::imageNamed("backdrop.png");
    ASSERT_TRUE(backdrop);
    EXPECT_EQ(backdrop->size(), (CGSize{300, 300}));
    // The bitmap is 600×600 pixels at scale 2, so (599, 599) is its last pixel, and reading it
    // needs the decoded data.
    EXPECT_TRUE(backdrop->cgImage()->colorAtPixel(599, 599).isApproximately(UIColor::redColor(), 0.01));

    // The header is whole, the pixel data cut off.
    writeImage("whole.png", {600, 600}, 1, UIColor::blueColor());
    std::ifstream whole(dataFolder() / "whole.png", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(whole), {}};
    // The first 100 bytes still give the full 600×600 size. The failed pixel decode leaves a clear
    // bitmap, not a null image.
    std::ofstream(dataFolder() / "cut.png", std::ios::binary) << bytes.substr(0, 100);
    auto cut = UIImage::imageNamed("cut.png");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), (CGSize{600, 600}));
    EXPECT_EQ(cut->cgImage()->colorAtPixel(10, 10).alpha(), 0);
}

// Large images drawn faded or stretched come from a prepared copy, which must follow the image,
// the size and the fading.
TEST_F(UIImageTest, LargeImagesDrawnFadedOrStretchedFollowTheImageSizeAndAlpha) {
    // Each image is 300×300 at scale 1: the given colour on the left half, white on the right.
    auto filled = [](const UIColor& colour) {
        UIGraphicsImageContext context({300, 300}, UIGraphicsOpacity::Transparent, 1);
        context.context().fillRect({0, 0, 150, 300}, colour);
        context.context().fillRect({150, 0, 150, 300}, UIColor::whiteColor());
        return context.takeImage();
    };
    auto red = filled(UIColor::redColor());
    auto blue = filled(UIColor::blueColor());
    struct Case {
        std::shared_ptr<UIImage> image;
        CGRect rect;
        double alpha;
        UIColor left;
    } cases[] = {
        {red, {0, 0, 300, 300}, 0.5, UIColor::redColor().colorWithAlphaComponent(0.5)},
        {red, {0, 0, 300, 300}, 0.5, UIColor::redColor().colorWithAlphaComponent(0.5)},
        {blue, {0, 0, 300, 300}, 0.5, UIColor::blueColor().colorWithAlphaComponent(0.5)},
        {blue, {0, 0, 400, 200}, 0.5, UIColor::blueColor().colorWithAlphaComponent(0.5)},
        {blue, {0, 0, 400, 200}, 1, UIColor::blueColor()},
        {blue, {0, 0, 400, 200}, 0.25, UIColor::blueColor().colorWithAlphaComponent(0.25)},
    };
    for (const auto& c : cases) {
        UIGraphicsImageContext context({400, 300}, UIGraphicsOpacity::Transparent, 1);
        // Everything drawn after this call is faded by c.alpha, which here is only the image.
        context.context().multiplyAlpha(c.alpha);
        context.context().drawImage(*c.image, c.rect);
        auto drawn = context.takeImage()->cgImage();
        // For the 400×200 rows the image is stretched. x = 10 lies in the coloured half, x = 0.75
        // × 400 = 300 lies in the white half (which starts at 200), and y = 205 lies just below
        // the drawn area.
        SCOPED_TRACE(c.rect.width());
        EXPECT_TRUE(drawn->colorAtPixel(10, 10).isApproximately(c.left, 0.01));
        // The white half starts in the middle of the drawn rectangle; nothing is drawn below it.
        EXPECT_TRUE(drawn->colorAtPixel(int(c.rect.width() * 0.75), 10).isApproximately(UIColor::whiteColor().colorWithAlphaComponent(c.alpha), 0.01));
        EXPECT_EQ(drawn->colorAtPixel(10, int(c.rect.height()) + 5).alpha(), 0);
    }
}

TEST_F(UIImageTest, TheShippedResourcesAreAllThereAtScaleTwo) {
    // ZEMBU_SOURCE_DIR must be a string literal to join with "/resources". TearDown still restores
    // the saved folder.
    UIImage::setResourcesFolder(ZEMBU_SOURCE_DIR "/resources");
    // Every entry must have scale 2, so these point sizes are half the bitmaps' pixel sizes. The
    // list also includes a JPEG.
    const std::pair<const char*, CGSize> expected[] = {
        {"background.png", {375, 667}},       {"tab_background.png", {375, 49}},  {"tab_home.png", {25, 25}},
        {"tab_lists.png", {25, 25}},          {"tab_profile.png", {25, 25}},      {"purchase_switch_off.png", {15, 15}},
        {"purchase_switch_on.png", {15, 15}}, {"purchase_number.png", {25, 25}},  {"purchase_count.png", {25, 25}},
        {"purchase_shuo.png", {25, 25}},      {"purchase_line.png", {375, 1}},    {"Icon-76.png", {76, 76}},
        {"default_avatar.jpeg", {50, 50}},
    };
    for (const auto& [name, size] : expected) {
        auto image = UIImage::imageNamed(name);
        ASSERT_TRUE(image) << name;
        EXPECT_EQ(image->size(), size) << name;
        EXPECT_EQ(image->scale(), 2) << name;
    }
}

TEST_F(UIImageTest, DrawingContextGivesAnImageOfItsSizeAndScale) {
    // A zero width makes the context invalid, and taking an image from it gives none.
    UIGraphicsImageContext empty({0, 10}, UIGraphicsOpacity::Transparent, 2);
    EXPECT_FALSE(empty.isValid());
    EXPECT_FALSE(empty.takeImage());

    UIGraphicsImageContext context({10.25, 5}, UIGraphicsOpacity::Transparent, 2);
    context.context().fillRect({0, 0, 5, 5}, UIColor::greenColor());
    auto image = context.takeImage();
    EXPECT_FALSE(context.isValid()) << "taking the image ends the context";
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(image->cgImage()->width(), 21); // 20.5 pixels, rounded up
    EXPECT_EQ(image->cgImage()->height(), 10);
    EXPECT_TRUE(image->cgImage()->colorAtPixel(1, 1).isApproximately(UIColor::greenColor(), 0.01));
    // The 5-point green square covers pixels 0 to 9 at scale 2, so pixel 15 lies outside it and is
    // still clear.
    EXPECT_EQ(image->cgImage()->colorAtPixel(15, 1).alpha(), 0);
}

TEST_F(UIImageTest, CroppingKeepsThePartInsideTheBitmap) {
    UIGraphicsImageContext context({10, 10}, UIGraphicsOpacity::Transparent, 1);
    context.context().fillRect({5, 5, 5, 5}, UIColor::redColor());
    auto bitmap = context.takeImage()->cgImage();
    // The 20×20 rect from (5, 5) runs past the 10×10 bitmap and is cut to the 5×5 part inside it,
    // the red corner. A rect wholly outside gives nothing.
    auto corner = bitmap->createWithImageInRect({5, 5, 20, 20});
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->width(), 5);
    EXPECT_TRUE(corner->colorAtPixel(0, 0).isApproximately(UIColor::redColor(), 0.01));
    EXPECT_FALSE(bitmap->createWithImageInRect({20, 20, 5, 5}));
}

TEST_F(UIImageTest, GifSourceComposesFramesAndReadsTheirDelays) {
    auto data = testing::makeGif(4, 4, {{255, 0, 0, 0}, {0, 0, 255, 7, 2, 2, 2, 2}});
    auto source = CGImageSource::createWithData(data);
    ASSERT_TRUE(source);
    ASSERT_EQ(source->count(), 2u);
    auto second = source->createImageAtIndex(1);
    // The second frame is drawn over the first, so pixel (0, 0) keeps the first frame's colour
    // while (3, 3) takes the new one.
    EXPECT_TRUE(second->colorAtPixel(0, 0).isApproximately(UIColor::redColor(), 0.01)) << "the first frame stays";
    EXPECT_TRUE(second->colorAtPixel(3, 3).isApproximately(UIColor::blueColor(), 0.01));
    auto first = source->gifPropertiesAtIndex(0);
    ASSERT_TRUE(first);
    // A frame with no delay keeps 0 as its unclamped delay but reports 0.1 as its delay.
    EXPECT_EQ(first->unclampedDelayTime, 0.0);
    EXPECT_EQ(first->delayTime, 0.1);
    EXPECT_EQ(source->gifPropertiesAtIndex(1)->unclampedDelayTime, 0.07);
    EXPECT_FALSE(source->gifPropertiesAtIndex(2));
    // A header with nothing after it makes no source.
    EXPECT_FALSE(CGImageSource::createWithData(std::vector<std::uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0}));
}

} // namespace
} // namespace zembu
