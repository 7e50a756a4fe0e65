/*
 * Checks ProgressHUD as an overlay on a screen view that fills the window. It covers that view and
 * swallows its taps until it is hidden. A delayed fade hide takes it off only after the delay plus
 * FadeDuration. Its box lays out a spinner above a label. The fixture puts a button under the tap
 * point so a counter shows whether a tap got through, and loop() advances time for the delayed
 * hide.
 */
#include "platform/clients/hud/ProgressHUD.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "support/ActionCounter.h"
#include "support/ViewFixture.h"

namespace zembu {
namespace {

// Counts the taps that reach it.
class ProgressHUDTest : public testing::ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        screen = UIView::create(window->bounds());
        window->addSubview(screen);
        // The button spans x 100 to 275 and y 300 to 360, so the taps at (187, 330) land on it
        // unless the overlay is in the way.
        button = UIButton::create({100, 300, 175, 60});
        button->addTarget(counter, "tapped:", UIControlEvents::TouchUpInside);
        screen->addSubview(button);
    }

    std::shared_ptr<UIView> screen;
    std::shared_ptr<UIButton> button;
    std::shared_ptr<testing::ActionCounter> counter = std::make_shared<testing::ActionCounter>();
};

TEST_F(ProgressHUDTest, TextOverlayHiddenAfterItsDelayBlocksTapsUntilThen) {
    std::weak_ptr<ProgressHUD> weak;
    {
        // Only this scope holds a strong reference, so the lock below succeeding shows that
        // something else keeps the overlay alive until its hide has run.
        auto hud = ProgressHUD::showHUDAddedTo(screen, ProgressHUDAnimation::Fade);
        hud->setMode(ProgressHUDMode::Text);
        hud->setLabelText("设备禁止应用内购买");
        hud->hide(ProgressHUDAnimation::Fade, 1.5);
        weak = hud;
    }
    auto hud = weak.lock();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->superview(), screen);
    testing::expectFrame(*hud, screen->bounds());

    window->tap({187, 330});
    EXPECT_EQ(counter->taps, 0) << "the overlay takes the taps of the view it covers";

    // Up to 1.49 s the overlay is untouched. By 1.5 s its alpha has already reached the faded
    // value, yet taking it off the screen waits a further FadeDuration.
    loop().runFor(1.49);
    EXPECT_EQ(hud->alpha(), 1);
    loop().runFor(0.01);
    EXPECT_LT(hud->alpha(), 0.01) << "faded out at 1.5 s";
    EXPECT_EQ(hud->superview(), screen) << "still fading";
    loop().runFor(ProgressHUD::FadeDuration);
    EXPECT_EQ(hud->superview(), nullptr);

    hud.reset();
    EXPECT_TRUE(weak.expired()) << "nothing keeps a hidden overlay";
    window->tap({187, 330});
    EXPECT_EQ(counter->taps, 1);
}

TEST_F(ProgressHUDTest, HidingWithoutFadeTakesItOffAtOnce) {
    auto hud = ProgressHUD::showHUDAddedTo(screen, ProgressHUDAnimation::None);
    ASSERT_EQ(hud->superview(), screen);
    hud->hide(ProgressHUDAnimation::None);
    EXPECT_EQ(hud->superview(), nullptr);
}

TEST_F(ProgressHUDTest, BoxHoldsTheSpinnerOverTheLabelOrTheLabelAlone) {
    struct Case {
        ProgressHUDMode mode;
        std::string text;
        bool spinnerShown;
    };
    const Case cases[] = {
        {ProgressHUDMode::Indeterminate, "正在加载商品信息", true},
        {ProgressHUDMode::Indeterminate, "", true},
        {ProgressHUDMode::Text, "请输入正确的帐号", false},
    };
    for (const auto& row : cases) {
        auto hud = ProgressHUD::showHUDAddedTo(screen, ProgressHUDAnimation::Fade);
        hud->setMode(row.mode);
        hud->setLabelText(row.text);
        hud->layoutIfNeeded();
        // The box is the overlay's first subview. Every part that is not the activity indicator is
        // taken as the label, so Text mode must still hold a spinner, only hidden, for the assert
        // to pass.
        auto box = hud->subviews().front();
        std::shared_ptr<UIView> spinner, label;
        for (const auto& part : box->subviews()) {
            if (std::dynamic_pointer_cast<UIActivityIndicatorView>(part))
                spinner = part;
            else
                label = part;
        }
        ASSERT_TRUE(spinner && label);
        EXPECT_EQ(!spinner->isHidden(), row.spinnerShown) << row.text;
        EXPECT_NEAR(box->center().x, 187.5, 1e-9) << row.text;
        EXPECT_NEAR(box->center().y, 333.5, 1e-9) << row.text;
        if (row.spinnerShown && !row.text.empty())
            EXPECT_GE(label->frame().minY(), spinner->frame().maxY()) << row.text;
        if (!row.text.empty())
            EXPECT_EQ(box->bounds().intersection(label->frame()), label->frame()) << row.text;
        hud->hide(ProgressHUDAnimation::None);
    }
}

} // namespace
} // namespace zembu
