/*
 * Checks the purchase confirmation sheet raised when a payment is added to the default queue.
 * Midway through the confirmation delay, the sheet shows the product's title, price and two
 * choices over a dimmed window, swallows every tap and hides the keyboard. After the full delay it
 * is gone, and the screen underneath works again. SetUp and TearDown both reset the sandbox, so
 * queued transactions from one test cannot leak into the next.
 */
#include "platform/clients/Sandbox.h"
#include "platform/simulator/ScreenInspector.h"
#include "platform/storekit/SKPaymentQueue.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/ViewRenderer.h"
#include "support/ActionCounter.h"
#include "support/ViewFixture.h"

namespace zembu {
namespace {

class StorePurchaseSheetTest : public testing::ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        Sandbox::reset();
    }
    void TearDown() override {
        ViewFixture::TearDown();
        Sandbox::reset();
    }

    // Queues a payment that carries only the identifier; the tests rely on adding it being enough
    // to raise the sheet.
    static void pay(const std::string& productIdentifier) {
        auto payment = std::make_shared<SKPayment>();
        payment->productIdentifier = productIdentifier;
        SKPaymentQueue::defaultQueue()->addPayment(payment);
    }
    std::vector<std::string> texts() { return ScreenInspector::textsTopToBottom(*window); }
};

TEST_F(StorePurchaseSheetTest, ShowsTheProductAndTheChoicesWhileTheDialogueRuns) {
    // A full-window button under the sheet counts taps, so any tap that leaks past the sheet shows
    // up in counter->taps.
    auto below = UIButton::create(window->bounds());
    auto counter = std::make_shared<testing::ActionCounter>();
    below->addTarget(counter, "tapped:", UIControlEvents::TouchUpInside);
    window->addSubview(below);
    window->setBackgroundColor(UIColor::whiteColor());

    pay("4000zan");
    // Half of ConfirmationDelay puts the checks well inside the dialogue; the second half, run
    // later, must end it.
    loop().runFor(SKPaymentQueue::ConfirmationDelay / 2);
    EXPECT_EQ(texts(), (std::vector<std::string>{"4000名片赞", "¥12.00", "取消", "购买"}));
    auto image = renderView(*window);
    ASSERT_TRUE(image);
    auto pixel = [&](CGPoint point) {
        return image->cgImage()->colorAtPixel(int(point.x * image->scale()), int(point.y * image->scale()));
    };
    auto buy = ScreenInspector::frontmostShowing(*window, "购买")->rect;
    EXPECT_TRUE(pixel({10, 10}).isApproximately(UIColor(0.6, 0.6, 0.6, 1), 0.02))
        << "white dimmed by black at 0.4";
    // Near the bottom edge the expected colour is undimmed white, unlike the top-left corner.
    EXPECT_TRUE(pixel({10, window->bounds().height() - 5}).isApproximately(UIColor::whiteColor(), 0.02));
    // A point just inside the buy button's corner must be the blue (0, 122/255, 1).
    EXPECT_TRUE(pixel({buy.minX() + 3, buy.minY() + 3}).isApproximately(UIColor(0, 122.0 / 255, 1, 1), 0.02));
    // Tapping both choices must neither end the dialogue nor reach the button below.
    for (const auto& choice : {"取消", "购买"}) {
        auto shown = ScreenInspector::frontmostShowing(*window, choice);
        ASSERT_TRUE(shown);
        window->tap({shown->rect.midX(), shown->rect.midY()});
    }
    window->tap({10, 10});
    EXPECT_EQ(counter->taps, 0) << "nothing under the sheet takes a tap";
    EXPECT_EQ(SKPaymentQueue::defaultQueue()->transactions().at(0)->transactionState(),
              SKPaymentTransactionState::Purchasing)
        << "the steering, not a tap, ends the dialogue";

    // This completes the full ConfirmationDelay: no text may remain, and taps reach the button
    // again.
    loop().runFor(SKPaymentQueue::ConfirmationDelay / 2);
    EXPECT_TRUE(texts().empty());
    window->tap({10, 10});
    EXPECT_EQ(counter->taps, 1);
}

TEST_F(StorePurchaseSheetTest, TheKeyboardStepsAsideForTheSheet) {
    auto field = UITextField::create({20, 100, 200, 40});
    field->setKeyboardType(UIKeyboardType::NumberPad);
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());

    pay("qqzan");
    // A zero-length run lets work that is already due happen, so the sheet appears and the
    // keyboard hides without waiting.
    loop().runFor(0);
    EXPECT_TRUE(window->keyboardView()->isHidden());
    EXPECT_TRUE(ScreenInspector::frontmostShowing(*window, "购买"));
    loop().runFor(SKPaymentQueue::ConfirmationDelay);
    EXPECT_FALSE(window->keyboardView()->isHidden());
    EXPECT_FALSE(ScreenInspector::frontmostShowing(*window, "购买"));
}

} // namespace
} // namespace zembu
