/*
 * Renders view trees to bitmaps and checks pixels: backgrounds, alpha, rounded clipping, borders,
 * hidden views, gradients, image content modes, scrolled bounds and the text of labels, buttons,
 * placeholders and text layers. pixelAt scales point coordinates by the image scale. countColour
 * maps each pixel's centre back to points and counts matching pixels inside and outside a rect, so
 * text is checked to draw only within its frame. The last test writes a demo window to a PNG file
 * and reads it back.
 */
#include "platform/graphics/GraphicsContext.h"
#include "platform/uikit/CAGradientLayer.h"
#include "platform/uikit/CATextLayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/ViewRenderer.h"
#include "support/ViewFixture.h"

#include <cmath>

namespace zembu {
namespace {

// Renders at scale 2 and probes pixels at points.
class ViewRendererTest : public testing::ViewFixture {
protected:
    UIColor pixelAt(const UIImage& image, CGFloat x, CGFloat y) {
        // The scaled coordinate is truncated, so at scale 2 point 89.5 reads pixel 179.
        return image.cgImage()->colorAtPixel(int(x * image.scale()), int(y * image.scale()));
    }
    // Single-pixel checks use a tolerance of 0.02, far tighter than the 0.15 that countColour
    // accepts.
    static bool near(const UIColor& a, const UIColor& b) { return a.isApproximately(b, 0.02); }
    // Counts pixels close to `colour` inside and outside `rect` (points).
    static std::pair<int, int> countColour(const UIImage& image, const CGRect& rect, const UIColor& colour) {
        int inside = 0;
        int outside = 0;
        const auto& bitmap = *image.cgImage();
        for (int y = 0; y < bitmap.height(); ++y) {
            for (int x = 0; x < bitmap.width(); ++x) {
                if (!bitmap.colorAtPixel(x, y).isApproximately(colour, 0.15))
                    continue;
                // Uses the pixel's centre, so pixel (3, 5) at scale 2 is point (1.75, 2.75).
                CGPoint point{(x + 0.5) / image.scale(), (y + 0.5) / image.scale()};
                (rect.contains(point) ? inside : outside)++;
            }
        }
        return {inside, outside};
    }
};

TEST_F(ViewRendererTest, DrawsBackgroundsAlphaRoundedClippingAndBorders) {
    auto root = UIView::create({0, 0, 100, 100});
    root->setBackgroundColor(UIColor::whiteColor());
    auto faded = UIView::create({0, 0, 50, 50});
    faded->setBackgroundColor(UIColor::blackColor());
    // Black at half alpha over white blends to the mid grey checked at (25, 25).
    faded->setAlpha(0.5);
    root->addSubview(faded);
    auto rounded = UIView::create({50, 50, 40, 40});
    rounded->setBackgroundColor(UIColor::redColor());
    rounded->layer()->setCornerRadius(10);
    rounded->setClipsToBounds(true);
    // In root coordinates the blue view spans 70 to 110, past the rounded view's edge at 90.
    auto overflowing = UIView::create({20, 20, 40, 40}); // reaches past the rounded view: clipped
    overflowing->setBackgroundColor(UIColor::blueColor());
    rounded->addSubview(overflowing);
    auto bordered = UIView::create({60, 0, 30, 30});
    bordered->layer()->setBorderWidth(2);
    bordered->layer()->setBorderColor(UIColor::greenColor());
    root->addSubview(rounded);
    root->addSubview(bordered);
    auto hidden = UIView::create({0, 60, 20, 20});
    hidden->setBackgroundColor(UIColor::blackColor());
    hidden->setHidden(true);
    root->addSubview(hidden);

    // Scale 2 doubles the 100-point root to 200 pixels.
    auto image = renderView(*root, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->cgImage()->width(), 200);
    EXPECT_TRUE(near(pixelAt(*image, 25, 25), UIColor(0.5, 0.5, 0.5, 1)));
    // (51, 51) is about 12.7 points from the corner arc's centre at (60, 60), beyond its radius of
    // 10, so white shows through.
    EXPECT_TRUE(near(pixelAt(*image, 51, 51), UIColor::whiteColor())) << "outside the rounded corner";
    EXPECT_TRUE(near(pixelAt(*image, 60, 60), UIColor::redColor()));
    // (80, 80) is (30, 30) inside the rounded view, within the blue child that starts at (20, 20).
    EXPECT_TRUE(near(pixelAt(*image, 80, 80), UIColor::blueColor()));
    // (89.5, 89.5) is about 13.4 points from the bottom-right arc's centre at (80, 80), so even
    // the blue child is clipped there.
    EXPECT_TRUE(near(pixelAt(*image, 89.5, 89.5), UIColor::whiteColor())) << "blue clipped at the corner";
    // x 60.5 falls inside the 2-point border that starts at x 60.
    EXPECT_TRUE(near(pixelAt(*image, 60.5, 15), UIColor::greenColor()));
    EXPECT_TRUE(near(pixelAt(*image, 75, 15), UIColor::whiteColor())) << "a border has no fill";
    EXPECT_TRUE(near(pixelAt(*image, 10, 70), UIColor::whiteColor())) << "hidden views are skipped";
}

TEST_F(ViewRendererTest, DrawsGradientsImagesByContentModeAndTheScrolledContent) {
    auto root = UIView::create({0, 0, 100, 100});
    auto gradient = CAGradientLayer::create();
    gradient->setFrame({0, 0, 20, 100});
    gradient->setColors({UIColor::blackColor(), UIColor::whiteColor()});
    root->layer()->addSublayer(gradient);

    // Draws a 10 by 20 opaque red image at scale 1.
    UIGraphicsImageContext paint({10, 20}, UIGraphicsOpacity::Opaque, 1);
    paint.context().fillRect({0, 0, 10, 20}, UIColor::redColor());
    auto imageView = UIImageView::create({40, 0, 40, 40});
    imageView->setImage(paint.takeImage());
    // Fitting keeps the 1:2 ratio, so a height of 40 gives a width of 20, centred at x 10 to 30 in
    // the view, which is root x 50 to 70.
    imageView->setContentMode(UIViewContentMode::ScaleAspectFit); // 20 x 40 in the middle
    root->addSubview(imageView);

    auto scroller = UIView::create({0, 50, 100, 50});
    // A bounds origin of y 40 shifts the content up 40, so content at y 40 shows at the scroller's
    // top, root y 50 to 60.
    scroller->setBounds({0, 40, 100, 50});
    auto content = UIView::create({30, 40, 10, 10}); // shows at the scroller's top
    content->setBackgroundColor(UIColor::blueColor());
    scroller->addSubview(content);
    root->addSubview(scroller);

    auto image = renderView(*root, 2);
    // The gradient runs from black at the top to white at the bottom, so red is near 0 at y 1,
    // near 1 at y 99 and about 0.5 halfway.
    EXPECT_LT(pixelAt(*image, 10, 1).red(), 0.05);
    EXPECT_GT(pixelAt(*image, 10, 99).red(), 0.95);
    EXPECT_NEAR(pixelAt(*image, 10, 50).red(), 0.5, 0.03);
    EXPECT_TRUE(near(pixelAt(*image, 60, 20), UIColor::redColor()));
    // Root x 45 is x 5 in the image view, left of the fitted image at 10; the view has no
    // background, so the pixel stays transparent.
    EXPECT_EQ(pixelAt(*image, 45, 20).alpha(), 0) << "left of the fitted image";
    // The content spans root x 30 to 40 and y 50 to 60, so (35, 55) is inside it.
    EXPECT_TRUE(near(pixelAt(*image, 35, 55), UIColor::blueColor()));
}

TEST_F(ViewRendererTest, ChineseTextOfALabelDrawsInsideItsFrameOnly) {
    auto root = UIView::create({0, 0, 200, 60});
    root->setBackgroundColor(UIColor::blackColor());
    auto label = UILabel::create({20, 20, 160, 20});
    label->setText("圈圈赞全部99+");
    label->setFont(UIFont::fontWithName("Avenir-Book", 14));
    label->setTextColor(UIColor::whiteColor());
    label->setTextAlignment(NSTextAlignment::Center);
    root->addSubview(label);

    // On a black background, white pixels come only from the text, so any white pixel outside the
    // frame would mean the text spilled out.
    auto [inside, outside] = countColour(*renderView(*root, 2), label->frame(), UIColor::whiteColor());
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);
}

TEST_F(ViewRendererTest, TextOfButtonsFieldsAndTextLayersShows) {
    const UIColor ink = UIColor::redColor();
    struct Case {
        const char* name;
        std::function<std::shared_ptr<UIView>()> make;
    };
    // Each maker returns a view that draws text in ink, and the ink must appear only inside that
    // view's frame.
    const Case cases[] = {
        {"button title",
         [&] {
             auto button = UIButton::create({10, 10, 100, 30});
             button->setTitle("支付");
             button->setTitleColor(ink);
             return button;
         }},
        {"placeholder of an empty field",
         [&] {
             auto field = UITextField::create({10, 10, 100, 30});
             // The field has no text, so its placeholder is what gets drawn.
             field->setAttributedPlaceholder(NSAttributedString("请输入帐号", {.foregroundColor = ink}));
             return field;
         }},
        {"text layer",
         [&] {
             auto view = UIView::create({10, 10, 100, 30});
             auto text = CATextLayer::create();
             text->setFrame({0, 0, 100, 30});
             text->setString(NSAttributedString("QQ业务", {UIFont::fontWithName("Avenir-Book", 14), ink}));
             view->layer()->addSublayer(text);
             return view;
         }},
    };
    for (const auto& row : cases) {
        auto root = UIView::create({0, 0, 120, 50});
        root->setBackgroundColor(UIColor::whiteColor());
        auto view = row.make();
        root->addSubview(view);
        // A fresh white root for each row keeps ink from one case out of the next.
        auto [inside, outside] = countColour(*renderView(*root, 2), view->frame(), ink);
        EXPECT_GT(inside, 20) << row.name;
        EXPECT_EQ(outside, 0) << row.name;
    }
}

TEST_F(ViewRendererTest, TextLayerCutsATitleTooWideForItsSegmentAtItsEnd) {
    auto root = UIView::create({0, 0, 60, 30});
    auto text = CATextLayer::create();
    text->setFrame({0, 0, 40, 20});
    // The string is far wider than 40 points; End truncation must cut it so no black pixel falls
    // outside the layer, even though the root leaves 20 points of room to the right.
    text->setTruncationMode(CATextLayerTruncationMode::End);
    text->setString(NSAttributedString("一个太长的标题一个太长的标题", {UIFont::systemFontOfSize(14), UIColor::blackColor()}));
    root->layer()->addSublayer(text);
    auto [inside, outside] = countColour(*renderView(*root, 2), {0, 0, 40, 20}, UIColor::blackColor());
    EXPECT_GT(inside, 0);
    EXPECT_EQ(outside, 0);
}

// A small window of nested views with alpha, rounded clipping, a border, a shadow, a gradient, an
// image and Chinese text, written to build/renderer-demo.png to be looked at.
TEST_F(ViewRendererTest, WritesTheDemoWindow) {
    auto demo = UIWindow::create({0, 0, 320, 240});
    demo->setBackgroundColor(UIColor(0x29 / 255.0, 0x26 / 255.0, 0x2d / 255.0, 1));
    auto backdrop = UIImageView::create({0, 0, 320, 240});
    backdrop->setImage(UIImage::imageNamed("background.png"));
    backdrop->setAlpha(0.7);
    demo->addSubview(backdrop);

    auto card = UIView::create({20, 20, 280, 150});
    card->setBackgroundColor(UIColor::whiteColor());
    card->layer()->setCornerRadius(7);
    card->layer()->setBorderWidth(1);
    card->layer()->setBorderColor(UIColor::colorWithWhite(198 / 255.0));
    card->layer()->setShadowOpacity(0.3);
    card->layer()->setShadowRadius(12);
    card->layer()->setShadowOffset({-6, -6});
    // The shadow follows a rounded-rect path built from the card's bounds with the same radius as
    // its corners.
    card->layer()->setShadowPath(UIBezierPath::bezierPathWithRoundedRect(card->bounds(), 7));
    auto gradient = CAGradientLayer::create();
    gradient->setFrame(card->bounds());
    gradient->setCornerRadius(7);
    gradient->setColors({UIColor::colorWithWhite(218 / 255.0), UIColor::colorWithWhite(233 / 255.0),
                         UIColor::colorWithWhite(218 / 255.0)});
    // Inserted at index 0, so the gradient draws beneath the card's other content.
    card->layer()->insertSublayer(gradient, 0);
    demo->addSubview(card);

    auto avatar = UIImageView::create({15, 15, 50, 50});
    avatar->setImage(UIImage::imageNamed("Icon-76.png"));
    avatar->layer()->setCornerRadius(25);
    // A corner radius of 25 on a 50-point square, with clipping on, trims the avatar to a circle.
    avatar->setClipsToBounds(true);
    card->addSubview(avatar);
    auto title = UILabel::create({75, 20, 190, 20});
    title->setText("账号 12345 购买了 8000名片赞");
    title->setFont(UIFont::fontWithName("Avenir-Book", 14));
    card->addSubview(title);
    auto status = UILabel::create({75, 45, 190, 20});
    status->setText("已完成");
    status->setTextColor(UIColor(0x50 / 255.0, 0xd2 / 255.0, 0xc2 / 255.0));
    status->setAlpha(0.6);
    card->addSubview(status);
    auto pay = UIButton::create({20, 95, 240, 40});
    pay->setBackgroundColor(UIColor(0x8c / 255.0, 0x88 / 255.0, 1));
    pay->setTitle("支付");
    pay->titleLabel()->setFont(UIFont::fontWithName("Avenir-Book", 16));
    card->addSubview(pay);

    auto field = UITextField::create({20, 190, 280, 30});
    field->setAttributedPlaceholder(NSAttributedString("请输入帐号", {.foregroundColor = UIColor(0x97 / 255.0, 0x97 / 255.0, 0x97 / 255.0)}));
    field->setFont(UIFont::fontWithName("Avenir-Book", 16));
    demo->addSubview(field);

    auto path = std::filesystem::path(ZEMBU_BINARY_DIR) / "renderer-demo.png";
    // The demo window is 320 by 240 points and is written at scale 2, so the file read back must
    // decode to 640 by 480 pixels.
    ASSERT_TRUE(renderViewToPNG(*demo, path));
    auto written = UIImage::imageWithContentsOfFile(path);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->cgImage()->width(), 640);
    EXPECT_EQ(written->cgImage()->height(), 480);
}

} // namespace
} // namespace zembu
