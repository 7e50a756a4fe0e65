/*
 * Tests the custom alert dialog in a white key window on a 320 x 568 screen at scale 2. A button
 * covers the window's top 100 points, so a tap that reaches it is recorded. Table cases check the
 * box, separator and button frames for default and given content and titles. Other tests check the
 * dimmed render, the order of delegate then closure on a tap, the fade and release, and where the
 * dialog shows when there are several windows or none. One Recorder gathers every event in one
 * list, so the order across parties can be compared.
 */
#include "External/RKAlertView/RKCustomAlertView.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/ViewRenderer.h"
#include "support/ViewFixture.h"

namespace zembu {
namespace {

using testing::expectFrame;

// A window on the 320 x 568 screen, white, with a button under where the dialog goes.
class RKCustomAlertViewTest : public testing::ViewFixture {
protected:
    // The screen mode is set before the window is made, so create() takes the 320 x 568 bounds.
    void SetUp() override {
        ViewFixture::SetUp();
        UIScreen::mainScreen().setMode({{320, 568}, 2});
        window = UIWindow::create();
        window->setBackgroundColor(UIColor::whiteColor());
        window->makeKeyAndVisible();
        below = UIButton::create({0, 0, 320, 100});
        // The button reports through the recorder's tapped: selector entry, which appends "below".
        below->addTarget(receiver, "tapped:", UIControlEvents::TouchUpInside);
        window->addSubview(below);
    }

    // Records the order in which the parties hear of a tap.
    struct Recorder : NSObject, RKCustomAlertViewDelegate {
        // Chains to NSObject's table, so other selectors still resolve through it.
        const SelectorTable& selectorTable() const override {
            static const SelectorTable table(&NSObject::selectorTable(),
                                             {{"tapped:", SelectorTable::method(&Recorder::tapped)}});
            return table;
        }
        void tapped() { events.push_back("below"); }
        void customAlertViewButtonTouchUpInside(RKCustomAlertView&, int index) override {
            events.push_back("delegate " + std::to_string(index));
        }
        std::vector<std::string> events;
    };

    // Keeps only direct subviews that are buttons, in subview order; the separator and the content
    // are skipped.
    static std::vector<std::shared_ptr<UIButton>> buttonsOf(const UIView& box) {
        std::vector<std::shared_ptr<UIButton>> buttons;
        for (auto& subview : box.subviews()) {
            if (auto button = std::dynamic_pointer_cast<UIButton>(subview))
                buttons.push_back(button);
        }
        return buttons;
    }
    // The button's centre in window points.
    static CGPoint centreOf(const UIButton& button) { return button.convertPoint(button.bounds().center(), nullptr); }

    // One recorder serves as the button's target and the dialogs' delegate, so all their events
    // share one list.
    std::shared_ptr<Recorder> receiver = std::make_shared<Recorder>();
    std::shared_ptr<UIButton> below;
};

TEST_F(RKCustomAlertViewTest, BoxSeparatorAndButtonsFollowTheContentAndTitles) {
    struct Case {
        const char* name;
        std::optional<CGSize> content;
        std::optional<std::vector<std::string>> titles; // absent: left as made
        CGRect box;
        CGFloat separatorY;
        std::vector<std::string> expectedTitles;
    };
    // Worked numbers: 150 points of default content, a 1-point separator and 50-point buttons make
    // a 201-point box. Centred, it sits at y (568 - 201) / 2 = 183.5 and x (320 - 300) / 2 = 10.
    // Given content of 280 x 100 makes 151 points at y 208.5, and no titles leave 150 points at y
    // 209.
    const Case cases[] = {
        {"second home screen's dialog", std::nullopt, std::vector<std::string>{"OK", "Cancel"}, {10, 183.5, 300, 201}, 150,
         {"OK", "Cancel"}},
        {"default titles", std::nullopt, std::nullopt, {10, 183.5, 300, 201}, 150, {"Close"}},
        {"owner's content, three titles", CGSize{280, 100}, std::vector<std::string>{"a", "b", "c"},
         {20, 208.5, 280, 151}, 100, {"a", "b", "c"}},
        {"no titles: no buttons", std::nullopt, std::vector<std::string>{}, {10, 209, 300, 150}, 150, {}},
    };
    for (const auto& row : cases) {
        auto dialog = RKCustomAlertView::create();
        if (row.content)
            dialog->setContainerView(UIView::create({{0, 0}, *row.content}));
        if (row.titles)
            dialog->setButtonTitles(row.titles);
        dialog->show();

        // The dialog must be the frontmost subview of the window and must cover the whole screen.
        EXPECT_EQ(window->subviews().back(), dialog) << row.name;
        expectFrame(*dialog, {0, 0, 320, 568});
        const auto& box = *dialog->dialogView();
        expectFrame(box, row.box);
        EXPECT_TRUE(dialog->containerView()->isDescendantOfView(&box)) << row.name;
        expectFrame(*dialog->containerView(), {{0, 0}, CGSize{row.box.width(), row.separatorY}});

        CGFloat buttonHeight = row.expectedTitles.empty() ? 0 : 50;
        CGFloat spacer = row.expectedTitles.empty() ? 0 : 1;
        EXPECT_EQ(dialog->buttonHeight(), buttonHeight) << row.name;
        // The separator is the box's first subview. It sits at separatorY under the content and is
        // one point tall, or zero when there are no buttons.
        const auto& separator = *box.subviews().front();
        expectFrame(separator, {0, row.separatorY, row.box.width(), spacer});

        auto buttons = buttonsOf(box);
        ASSERT_EQ(buttons.size(), row.expectedTitles.size()) << row.name;
        // Buttons split the box width equally: two buttons in a 300-point box are 150 wide, at x 0
        // and x 150. max keeps the division defined when there are no buttons.
        CGFloat width = row.box.width() / CGFloat(std::max<std::size_t>(1, buttons.size()));
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            expectFrame(*buttons[i], {CGFloat(i) * width, row.separatorY + 1, width, 50});
            EXPECT_EQ(buttons[i]->tag(), int(i)) << row.name;
            EXPECT_EQ(buttons[i]->currentTitle(), row.expectedTitles[i]) << row.name;
        }
        // Removed so the next case starts with a window that holds only the button.
        dialog->removeFromSuperview();
    }
}

TEST_F(RKCustomAlertViewTest, ShowsDimmedOverTheScreenWithTheBoxAtItsFinalLookAtOnce) {
    auto dialog = RKCustomAlertView::create();
    dialog->setButtonTitles(std::vector<std::string>{"OK", "Cancel"});
    dialog->show();
    const auto& boxLayer = *dialog->dialogView()->layer();
    EXPECT_EQ(boxLayer.opacity(), 1);
    EXPECT_TRUE(boxLayer.transform().isIdentity());
    // Both layers are rasterised at the screen's scale of 2.
    EXPECT_TRUE(boxLayer.shouldRasterize() && dialog->layer()->shouldRasterize());
    EXPECT_EQ(boxLayer.rasterizationScale(), 2);

    auto image = renderView(*window, 2);
    ASSERT_TRUE(image);
    // Points are doubled into pixel indices, since the render uses scale 2.
    auto pixel = [&](CGFloat x, CGFloat y) { return image->cgImage()->colorAtPixel(int(x * 2), int(y * 2)); };
    // White under black at 0.4: 0.6 grey. Inside the box: the gradient's light grey, then the
    // separator's darker grey on y 150 of the box, above the blue titles' row.
    EXPECT_TRUE(pixel(5, 400).isApproximately(UIColor::colorWithWhite(0.6), 0.02)) << pixel(5, 400).description();
    // Samples the middle of the content area: the box top 183.5 plus half of the 150-point
    // content.
    EXPECT_TRUE(pixel(160, 183.5 + 75).isApproximately(UIColor::colorWithWhite(233.0 / 255), 0.03))
        << pixel(160, 258).description();
    // y = 334.1 points is pixel row 668, which lies inside the separator's rows 667 and 668
    // (points 333.5 to 334.5).
    EXPECT_TRUE(pixel(100, 183.5 + 150.6).isApproximately(UIColor::colorWithWhite(198.0 / 255), 0.03))
        << pixel(100, 334).description();
}

TEST_F(RKCustomAlertViewTest, TapTellsTheDelegateThenTheClosureThenClosesAndFreesTheScreen) {
    // Only a weak pointer leaves the block, so the dialog lives on only if the window keeps it.
    std::weak_ptr<RKCustomAlertView> weakDialog;
    {
        auto dialog = RKCustomAlertView::create();
        dialog->setButtonTitles(std::vector<std::string>{"OK", "Cancel"});
        dialog->setDelegate(receiver);
        dialog->setOnClickedButton([this](int index) { receiver->events.push_back("closure " + std::to_string(index)); });
        dialog->show();
        weakDialog = dialog;
    }
    auto dialog = weakDialog.lock();
    ASSERT_TRUE(dialog) << "the window keeps the shown dialog";
    auto cancel = buttonsOf(*dialog->dialogView()).at(1);
    auto box = dialog->dialogView();
    // The local strong reference is dropped, so its later expiry shows that the window let go of
    // the dialog.
    dialog.reset();

    // The dimmed dialog covers the whole window, so the tap never reaches the button underneath.
    window->tap({50, 50}); // outside the box, over the button below: the dialog takes it
    EXPECT_TRUE(receiver->events.empty());

    window->tap(centreOf(*cancel));
    // The delegate hears first, then the closure, each with the Cancel button's index, 1.
    EXPECT_EQ(receiver->events, (std::vector<std::string>{"delegate 1", "closure 1"}));
    EXPECT_EQ(box->layer()->opacity(), 0);
    // Closing sets the box's opacity to 0 at once but keeps the dialog in the window until the
    // fade ends.
    ASSERT_FALSE(weakDialog.expired()) << "still fading out";
    EXPECT_TRUE(weakDialog.lock()->window());

    // Just over 0.2 seconds of run loop lets the fade finish and the dialog leave.
    loop().runFor(0.21);
    EXPECT_TRUE(weakDialog.expired()) << "out of the window and freed";
    EXPECT_FALSE(box->superview());
    // With the dialog gone, the same point reaches the button underneath again.
    window->tap({50, 50});
    EXPECT_EQ(receiver->events.back(), "below");
}

// The default titles give one button at index 0. With neither delegate nor closure set, the tap
// only closes the dialog.
TEST_F(RKCustomAlertViewTest, TapWithNoListenerOnlyCloses) {
    auto dialog = RKCustomAlertView::create();
    dialog->show();
    window->tap(centreOf(*buttonsOf(*dialog->dialogView()).at(0)));
    loop().runFor(0.21);
    EXPECT_FALSE(dialog->superview());
    EXPECT_TRUE(dialog->subviews().empty());
}

// The dialog goes into the first window that was created, not into the key window.
TEST_F(RKCustomAlertViewTest, ShowsInTheFirstWindowWhenAnotherIsKey) {
    auto later = UIWindow::create();
    later->makeKeyAndVisible();
    auto dialog = RKCustomAlertView::create();
    dialog->show();
    EXPECT_EQ(dialog->superview(), window);
    EXPECT_TRUE(later->subviews().empty());
}

// With the fixture's window released, show still builds the box but puts the dialog nowhere.
// Closing and the fade then run without a superview and leave the dialog empty.
TEST_F(RKCustomAlertViewTest, WithoutAWindowTheBoxIsBuiltAndShownNowhere) {
    window.reset();
    auto dialog = RKCustomAlertView::create();
    dialog->show();
    ASSERT_TRUE(dialog->dialogView());
    EXPECT_FALSE(dialog->superview());
    dialog->close();
    loop().runFor(0.21);
    EXPECT_TRUE(dialog->subviews().empty());
}

} // namespace
} // namespace zembu
