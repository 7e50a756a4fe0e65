/*
 * Tests how a label measures its text as the text, font, width and line settings change. It also
 * checks how fonts resolve to installed families and weights, and how a button picks its title and
 * colour by control state.
 */
#include <cmath>
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "support/ViewFixture.h"

namespace zembu {
namespace {

using UILabelTest = testing::ViewFixture;

TEST_F(UILabelTest, IntrinsicSizeGrowsWithTheTextAndTheFontSize) {
    auto label = UILabel::create();
    // With no text the intrinsic size is zero.
    EXPECT_EQ(label->intrinsicContentSize(), (CGSize{0, 0}));
    label->setFont(UIFont::fontWithName("Avenir-Book", 14));
    label->setText("QQ");
    CGSize shortText = label->intrinsicContentSize();
    label->setText("QQ名片赞");
    CGSize longText = label->intrinsicContentSize();
    label->setFont(UIFont::fontWithName("Avenir-Book", 28));
    CGSize largeFont = label->intrinsicContentSize();

    EXPECT_GT(shortText.width, 0);
    EXPECT_GT(longText.width, shortText.width);
    EXPECT_GE(longText.height, shortText.height); // Chinese glyphs come from a taller fallback font
    // Doubling the point size must grow both dimensions by more than 1.8 times.
    EXPECT_GT(largeFont.width, longText.width * 1.8);
    EXPECT_GT(largeFont.height, longText.height * 1.8);
    EXPECT_EQ(largeFont.width, std::ceil(largeFont.width)) << "whole points";
}

TEST_F(UILabelTest, WrappedLabelMeasuresItsLinesAtItsWidth) {
    auto label = UILabel::create({0, 0, 100, 0});
    label->setFont(UIFont::systemFontOfSize(12));
    label->setText("注: 收款方为第三方支付服务商。付款后任务会自动进行, 如有问题通过设置联系");
    CGFloat oneLine = label->intrinsicContentSize().height;
    // Zero lines means no limit, so the text wraps at the 100-point frame width.
    label->setNumberOfLines(0);
    label->setLineBreakMode(NSLineBreakMode::ByWordWrapping);
    // The single-line height measured before wrapping is the yardstick: the wrapped text must take
    // more than three lines.
    EXPECT_GT(label->intrinsicContentSize().height, oneLine * 3);
    EXPECT_LE(label->intrinsicContentSize().width, 100);
}

TEST_F(UILabelTest, FontsResolveToInstalledFamilies) {
    UIFont avenir = UIFont::fontWithName("Avenir-Book", 14);
    EXPECT_FALSE(avenir.familyName().empty());
    EXPECT_EQ(avenir.weight(), 400);
    EXPECT_EQ(UIFont::boldSystemFontOfSize(14).weight(), 700);
    // The family list carries a CJK family after the requested one, which supplies glyphs the
    // requested font lacks.
    EXPECT_NE(avenir.familyList().find("Noto Sans CJK"), std::string::npos);
    EXPECT_GT(avenir.lineHeight(), 14);
}

TEST_F(UILabelTest, ButtonShowsTheTitleOfItsStateAndFallsBackToNormal) {
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setTitle("Close");
    button->setTitleColor(UIColor(0, 0.5, 1, 1));
    // Only a highlighted colour is set, not a highlighted title, so the highlighted state must
    // fall back to the normal title.
    button->setTitleColor(UIColor(0.2, 0.2, 0.2, 0.5), UIControlState::Highlighted);
    EXPECT_EQ(button->titleLabel()->text(), "Close");
    EXPECT_EQ(button->titleLabel()->textColor(), UIColor(0, 0.5, 1, 1));
    button->setHighlighted(true);
    EXPECT_EQ(button->titleLabel()->text(), "Close");
    EXPECT_EQ(button->titleLabel()->textColor(), UIColor(0.2, 0.2, 0.2, 0.5));

    // A default button with no title still reports a fixed intrinsic size.
    EXPECT_EQ(UIButton::create()->intrinsicContentSize(), (CGSize{30, 34}));
}

} // namespace
} // namespace zembu
