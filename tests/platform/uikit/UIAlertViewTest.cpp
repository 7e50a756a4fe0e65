/*
 * Checks the alert view. While shown, it covers the whole window, is kept alive by the window,
 * takes every tap, hides the keyboard and draws a light box over a dimmed window. Tapping its
 * button first tells the delegate, if there is one, then dismisses the alert, ends the window's
 * hold on it, and lets taps and the keyboard back. The fixture puts a full-window button under
 * everything so that leaked taps show up in the counter.
 */
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/ViewRenderer.h"
#include "support/ActionCounter.h"
#include "support/ViewFixture.h"

namespace zembu {
namespace {

// Records "title index" for each click, and whether the alert was still visible at the moment of
// the callback.
class ClickLog : public UIAlertViewDelegate {
public:
    void alertView_clickedButtonAtIndex(UIAlertView& alertView, std::int64_t buttonIndex) override {
        clicks.push_back(alertView.title() + " " + std::to_string(buttonIndex));
        stillShown = alertView.isVisible();
    }
    std::vector<std::string> clicks;
    bool stillShown = false;
};

class UIAlertViewTest : public testing::ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        window->setBackgroundColor(UIColor::whiteColor());
        below = UIButton::create({0, 0, 375, 667});
        below->addTarget(counter, "tapped:", UIControlEvents::TouchUpInside);
        window->addSubview(below);
    }

    // The centre of the alert's button, in window points.
    static CGPoint buttonCentre(UIAlertView& alert) {
        // Lays the alert out first so that the button's frame is settled before its centre is
        // converted.
        alert.layoutIfNeeded();
        // Searches two levels down, the box and then its parts, for the first UIButton; converting
        // to nullptr gives window points.
        for (const auto& box : alert.subviews()) {
            for (const auto& part : box->subviews()) {
                if (auto button = std::dynamic_pointer_cast<UIButton>(part))
                    return button->convertPoint({button->bounds().midX(), button->bounds().midY()}, nullptr);
            }
        }
        ADD_FAILURE() << "the alert has no button";
        return {};
    }

    std::shared_ptr<UIButton> below;
    std::shared_ptr<testing::ActionCounter> counter = std::make_shared<testing::ActionCounter>();
};

TEST_F(UIAlertViewTest, BlocksTapsBelowUntilItsButtonIsTapped) {
    auto log = std::make_shared<ClickLog>();
    std::weak_ptr<UIAlertView> weak;
    {
        auto alert = UIAlertView::create("支付结果", "支付成功", log, "关闭");
        alert->show();
        weak = alert;
    }
    auto alert = weak.lock();
    ASSERT_TRUE(alert) << "the window keeps a shown alert";
    testing::expectFrame(*alert, window->bounds());

    for (CGPoint point : {CGPoint{10, 10}, CGPoint{187, 100}, CGPoint{187, 600}})
        window->tap(point);
    EXPECT_EQ(counter->taps, 0);
    EXPECT_TRUE(log->clicks.empty());

    window->tap(buttonCentre(*alert));
    EXPECT_EQ(log->clicks, std::vector<std::string>{"支付结果 0"});
    EXPECT_TRUE(log->stillShown) << "the delegate hears of the tap before the alert goes";
    EXPECT_FALSE(alert->isVisible());
    // With the test's last reference gone, expiry shows that dismissal released the window's hold.
    alert.reset();
    EXPECT_TRUE(weak.expired());

    window->tap({187, 100});
    EXPECT_EQ(counter->taps, 1);
}

TEST_F(UIAlertViewTest, WithoutDelegateTheButtonOnlyDismisses) {
    auto alert = UIAlertView::create("错误", "获取商品失败, 请联系我们", {}, "好的");
    alert->show();
    ASSERT_TRUE(alert->isVisible());
    window->tap(buttonCentre(*alert));
    EXPECT_FALSE(alert->isVisible());
}

TEST_F(UIAlertViewTest, KeyboardStepsAsideWhileShown) {
    auto field = UITextField::create({20, 100, 200, 40});
    field->setKeyboardType(UIKeyboardType::NumberPad);
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    auto keyboard = window->keyboardView();
    ASSERT_TRUE(keyboard);

    auto alert = UIAlertView::create("支付结果", "用户中途取消", {}, "关闭");
    alert->show();
    EXPECT_TRUE(keyboard->isHidden());
    // Tapping where a key would be must not type anything while the alert is up.
    window->tap({60, 667 - 30}); // where the keyboard's "0" row is
    EXPECT_EQ(field->text(), "");

    window->tap(buttonCentre(*alert));
    EXPECT_FALSE(keyboard->isHidden());
    // The field keeps first responder throughout the alert, so the keyboard returns for it.
    EXPECT_TRUE(field->isFirstResponder());
}

TEST_F(UIAlertViewTest, DrawsABoxOverADimmedWindow) {
    auto alert = UIAlertView::create("支付结果", "支付成功", {}, "关闭");
    alert->show();
    auto image = renderView(*window);
    ASSERT_TRUE(image);
    auto pixel = [&](CGFloat x, CGFloat y) {
        return image->cgImage()->colorAtPixel(int(x * image->scale()), int(y * image->scale()));
    };
    EXPECT_TRUE(pixel(10, 10).isApproximately(UIColor(0.6, 0.6, 0.6, 1), 0.02)) << "white dimmed by black at 0.4";
    alert->layoutIfNeeded();
    CGRect box = alert->subviews().front()->frame();
    EXPECT_EQ(box.width(), UIAlertView::BoxWidth);
    // Four points inside the box's left edge, at mid height, should show the box's near-white
    // fill.
    EXPECT_TRUE(pixel(box.minX() + 4, box.midY()).isApproximately(UIColor(0.97, 0.97, 0.97, 1), 0.02));
}

} // namespace
} // namespace zembu
