/*
 * Exercises ProgressOverlay, shown with showOn over a screen view that fills the window. The
 * overlay sits in that view with the view's bounds and absorbs the taps meant for what lies
 * beneath until it is gone. When hidden with a delay and a fade, it leaves the view only after the
 * delay and FadeDuration. The fixture's button under the tap point feeds a counter, and loop()
 * runs time forward for the delayed hide.
 */
#include "platform/clients/progressoverlay/ProgressOverlay.h"
#include "platform/uikit/UIActivityIndicatorView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "support/ActionCounter.h"
#include "support/ViewFixture.h"

namespace zembu {
namespace {

// Counts the taps that reach it.
class ProgressOverlayTest : public testing::ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        screen = UIView::create(window->bounds());
        window->addSubview(screen);
        // This frame covers x 100 to 275 and y 300 to 360, so (187, 330) hits the button whenever
        // nothing lies over it.
        button = UIButton::create({100, 300, 175, 60});
        button->addTarget(counter, "tapped:", UIControlEvents::TouchUpInside);
        screen->addSubview(button);
    }

    std::shared_ptr<UIView> screen;
    std::shared_ptr<UIButton> button;
    std::shared_ptr<testing::ActionCounter> counter = std::make_shared<testing::ActionCounter>();
};

TEST_F(ProgressOverlayTest, TextOverlayHiddenAfterItsDelayBlocksTapsUntilThen) {
    std::weak_ptr<ProgressOverlay> weak;
    {
        // The overlay's only named owner ends with this block, so weak.lock() succeeding
        // afterwards means something else holds it until it is hidden.
        auto overlay = ProgressOverlay::showOn(screen, ProgressOverlayAnimation::Fade);
        overlay->setMode(ProgressOverlayMode::Text);
        overlay->setLabelText("设备禁止应用内购买");
        overlay->hide(ProgressOverlayAnimation::Fade, 1.5);
        weak = overlay;
    }
    auto overlay = weak.lock();
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->superview(), screen);
    testing::expectFrame(*overlay, screen->bounds());

    window->tap({187, 330});
    EXPECT_EQ(counter->taps, 0) << "the overlay takes the taps of the view it covers";

    // The hide starts at 1.5 s: alpha is still 1 at 1.49 s and below 0.01 one hundredth later,
    // while detaching waits FadeDuration more.
    loop().runFor(1.49);
    EXPECT_EQ(overlay->alpha(), 1);
    loop().runFor(0.01);
    EXPECT_LT(overlay->alpha(), 0.01) << "faded out at 1.5 s";
    EXPECT_EQ(overlay->superview(), screen) << "still fading";
    loop().runFor(ProgressOverlay::FadeDuration);
    EXPECT_EQ(overlay->superview(), nullptr);

    // Once the last local reference goes, nothing may keep the hidden overlay, and the same tap
    // now reaches the button.
    overlay.reset();
    EXPECT_TRUE(weak.expired()) << "nothing keeps a hidden overlay";
    window->tap({187, 330});
    EXPECT_EQ(counter->taps, 1);
}

TEST_F(ProgressOverlayTest, HidingWithoutFadeTakesItOffAtOnce) {
    auto overlay = ProgressOverlay::showOn(screen, ProgressOverlayAnimation::None);
    ASSERT_EQ(overlay->superview(), screen);
    overlay->hide(ProgressOverlayAnimation::None);
    EXPECT_EQ(overlay->superview(), nullptr);
}

TEST_F(ProgressOverlayTest, BoxHoldsTheSpinnerOverTheLabelOrTheLabelAlone) {
    struct Case {
        ProgressOverlayMode mode;
        std::string text;
        bool spinnerShown;
    };
    const Case cases[] = {
        {ProgressOverlayMode::Indeterminate, "正在加载商品信息", true},
        {ProgressOverlayMode::Indeterminate, "", true},
        {ProgressOverlayMode::Text, "请输入正确的帐号", false},
    };
    for (const auto& row : cases) {
        auto overlay = ProgressOverlay::showOn(screen, ProgressOverlayAnimation::Fade);
        overlay->setMode(row.mode);
        overlay->setLabelText(row.text);
        overlay->layoutIfNeeded();
        // Parts are told apart by type alone: anything but the activity indicator counts as the
        // label. Both must therefore exist even in Text mode, where the spinner is only hidden.
        auto box = overlay->subviews().front();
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
        overlay->hide(ProgressOverlayAnimation::None);
    }
}

} // namespace
} // namespace zembu
