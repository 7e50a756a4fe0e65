/*
 * Tests the payment-choice switch: its layout of two labelled radio choices, taps that move the
 * choice, how the online parameters' payments list decides which choices are visible and which is
 * selected, and its lifetime as a notification observer. makeSwitch places a switch in the
 * fixture's window in a known 300 by 16 box, so every frame expectation follows from that box. The
 * static helpers read a side's visibility from its radio image's superview and compare each radio
 * image with the on and off images. Most tests first deliver parameters with the fixture's
 * receiveOnlineParams and then create or tap the switch.
 */
#include "app/PurchaseSwitch.h"

#include "PurchaseFormFixture.h"
#include "support/ViewFixture.h"

namespace zembu {
namespace {

using testing::expectFrame;

class PurchaseSwitchTest : public testing::PurchaseFormFixture {
protected:
    // A switch placed as the payment row places it: 16 high, 300 wide.
    std::shared_ptr<PurchaseSwitch> makeSwitch() {
        auto purchaseSwitch = PurchaseSwitch::create();
        window->addSubview(purchaseSwitch);
        purchaseSwitch->layoutConstraints([&](LayoutConstraintBuilder& layout) {
            layout.left.equalTo(*window).offset(75);
            layout.top.equalTo(*window).offset(300);
            layout.size.equalTo(CGSize{300, 16});
        });
        // Forces the constraints to be applied now, so the frames the tests check are final before
        // any assertion runs.
        window->layoutIfNeeded();
        return purchaseSwitch;
    }

    // Each radio image sits in a container, its superview, together with its label; hiding a side
    // shows on that container, not on the image itself.
    static bool alipayVisible(const PurchaseSwitch& s) { return !s.alipaySelect()->superview()->isHidden(); }
    static bool appleVisible(const PurchaseSwitch& s) { return !s.appleSelect()->superview()->isHidden(); }
    static std::shared_ptr<UIImage> onImage() { return UIImage::imageNamed("purchase_switch_on.png"); }
    static std::shared_ptr<UIImage> offImage() { return UIImage::imageNamed("purchase_switch_off.png"); }

    // The radio images show the choice.
    static void expectShows(const PurchaseSwitch& s, PurchaseType type, const std::string& name) {
        EXPECT_EQ(s.purchaseType(), type) << name;
        // EXPECT_EQ on shared_ptr compares pointers, so this passes only if imageNamed hands back
        // the same image object for the same name.
        EXPECT_EQ(s.alipaySelect()->image(), type == PurchaseType::Alipay ? onImage() : offImage()) << name;
        EXPECT_EQ(s.appleSelect()->image(), type == PurchaseType::Apple ? onImage() : offImage()) << name;
    }
};

TEST_F(PurchaseSwitchTest, TwoChoicesSideBySideWithTheirLabels) {
    // Both payment kinds are listed, so both sides are visible and the taps below can reach either
    // label.
    receiveOnlineParams({{"payments", {"apple", "alipay"}}});
    auto s = makeSwitch();
    auto alipay = s->alipaySelect()->superview();
    auto apple = s->appleSelect()->superview();
    // 70 wide with a gap of 25; an empty button's own height (34), centred on the switch.
    expectFrame(*alipay, {0, -9, 70, 34});
    // The Apple container starts at 95, the 70 of the first container plus the 25 gap. The y of -9
    // centres the 34-high container on the 16-high switch: (16 - 34) / 2 = -9.
    expectFrame(*apple, {95, -9, 70, 34});
    // Inside the 34-high container the 15-point radio image is centred vertically: (34 - 15) / 2 =
    // 9.5.
    expectFrame(*s->alipaySelect(), {0, 9.5, 15, 15});
    // The label is found as the container's last subview; if the subviews were ordered
    // differently, the cast or the text check below would fail.
    auto label = std::dynamic_pointer_cast<UILabel>(alipay->subviews().back());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "支付宝");
    // The label starts 25 in, 10 past the 15-wide image, fills the remaining 45 of the 70, and (34
    // - 20) / 2 = 7 centres its 20-point height.
    expectFrame(*label, {25, 7, 45, 20});
    EXPECT_EQ(label->font(), UIFont::fontWithName("Avenir-Book", 14));
    EXPECT_EQ(label->textColor(), UIColor::whiteColor());

    tapText("苹果");
    expectShows(*s, PurchaseType::Apple, "after a tap on 苹果");
    // A tap on the side already chosen does not toggle it off.
    tapText("苹果");
    expectShows(*s, PurchaseType::Apple, "a second tap keeps it");
    tapText("支付宝");
    expectShows(*s, PurchaseType::Alipay, "after a tap on 支付宝");
}

// Each row reaches the switch two ways: set before a switch is created (made), and delivered by
// notification to a switch created with no parameters and moved to Alipay first (earlier). Both
// must end with the same visibility and choice.
TEST_F(PurchaseSwitchTest, OnlinePaymentsDecideTheVisibleChoicesAndResetTheChoice) {
    struct Case {
        const char* name;
        nlohmann::json payments; // null: no reply yet
        bool appleShown;
        bool alipayShown;
        PurchaseType type;
    };
    // The expected choice is Alipay exactly where the Alipay side is visible, which happens when
    // some entry other than apple is listed. Apple is shown when apple is listed or no reply has
    // come.
    const Case cases[] = {
        {"no reply yet: [Apple]", nullptr, true, false, PurchaseType::Apple},
        {"Apple and another", {"apple", "bmob"}, true, true, PurchaseType::Alipay},
        {"Apple only", {"apple"}, true, false, PurchaseType::Apple},
        {"another only", {"ipaynow"}, false, true, PurchaseType::Alipay},
        {"none", nlohmann::json::array(), false, false, PurchaseType::Apple},
    };
    for (const auto& row : cases) {
        // Cleared first so that no row inherits the previous row's parameters.
        RKEnv::sharedInstance()->onlineParams.reset();
        if (!row.payments.is_null())
            RKEnv::sharedInstance()->onlineParams = JsonValue(nlohmann::json{{"payments", row.payments}});
        // At creation, and again when the parameters change under a switch made before.
        auto made = PurchaseSwitch::create();
        // Cleared again so earlier is created without parameters and only the notification below
        // can decide its sides.
        RKEnv::sharedInstance()->onlineParams.reset();
        auto earlier = PurchaseSwitch::create();
        // Starting on Alipay shows that the notification resets the choice, also in the rows where
        // the rule picks Apple.
        earlier->selectAlipay(nullptr);
        // For the no-reply row the parameters stay unset and only the notification is posted.
        if (row.payments.is_null())
            NSNotificationCenter::defaultCenter().post(kOnlineConfigDidFinishedNotification);
        else
            receiveOnlineParams({{"payments", row.payments}});
        // made also receives the notification posted above, with the same parameters, so its check
        // covers creation followed by the rule applied a second time.
        for (const auto& s : {made, earlier}) {
            EXPECT_EQ(appleVisible(*s), row.appleShown) << row.name;
            EXPECT_EQ(alipayVisible(*s), row.alipayShown) << row.name;
            expectShows(*s, row.type, row.name);
        }
    }
}

// A choice made by tapping is not kept: the next notification applies the payments rule again,
// which picks Alipay here because both kinds are listed.
TEST_F(PurchaseSwitchTest, TheRuleOverridesTheUsersChoiceOnEveryNotification) {
    receiveOnlineParams({{"payments", {"apple", "alipay"}}});
    auto s = makeSwitch();
    tapText("苹果");
    expectShows(*s, PurchaseType::Apple, "picked");
    // The analytics client's notification, with its own object, counts too.
    NSNotificationCenter::defaultCenter().post(kOnlineConfigDidFinishedNotification, std::make_shared<NSObject>());
    expectShows(*s, PurchaseType::Alipay, "after the notification");
}

// setPurchaseType does not look at visibility; the radio images follow the choice even when that
// side is hidden.
TEST_F(PurchaseSwitchTest, ChoiceSetInCodeShowsEvenOnAHiddenSide) {
    receiveOnlineParams({{"payments", {"alipay"}}});
    auto s = makeSwitch();
    ASSERT_FALSE(appleVisible(*s));
    s->setPurchaseType(PurchaseType::Apple);
    expectShows(*s, PurchaseType::Apple, "hidden Apple side");
}

// The switch registers one observer, keeps no other strong reference to itself, and by the time a
// later notification has been posted the observer count is back to zero.
TEST_F(PurchaseSwitchTest, ADestroyedSwitchReceivesNothing) {
    auto s = makeSwitch();
    std::weak_ptr<PurchaseSwitch> weak = s;
    EXPECT_EQ(NSNotificationCenter::defaultCenter().observerCount(kOnlineConfigDidFinishedNotification), 1u);
    // Removing the switch from the window drops the superview's reference, and reset drops the
    // test's, so nothing should be left holding it.
    s->removeFromSuperview();
    s.reset();
    EXPECT_TRUE(weak.expired()) << "nothing but its superview may keep the switch";
    receiveOnlineParams({{"payments", {"apple", "alipay"}}});
    EXPECT_EQ(NSNotificationCenter::defaultCenter().observerCount(kOnlineConfigDidFinishedNotification), 0u);
}

// The frame initializer is not supported and ends the process. EXPECT_DEATH matches the message as
// a regular expression, which is why the parentheses are escaped.
TEST_F(PurchaseSwitchTest, CreationWithAFrameStops) {
    EXPECT_DEATH(PurchaseSwitch::initWithFrame({0, 0, 10, 10}),
                 "Use of unimplemented initializer 'init\\(frame:\\)' for class 'Zembu.PurchaseSwitch'");
}

} // namespace
} // namespace zembu
