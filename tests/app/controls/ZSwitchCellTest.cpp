/*
 * Tests a radio-style option control that shows a 15-point image with a title label beside it. The
 * fixture builds each option as the purchase form lays it out: 200 by 15 points at (20, 100) in
 * the window, with a click block that counts into `clicks`. The tests check the layout and label
 * style, and that a tap selects the option once before telling its owner. They also cover taps on
 * either part or through the `click:` selector, silent selection in code, and that the frame
 * initializer aborts.
 */
#include "app/controls/ZSwitchCell.h"

#include "support/ViewFixture.h"

namespace zembu {
namespace {

using testing::expectFrame;

// One option laid out as the purchase form places it: 15 points high, 200 wide.
class ZSwitchCellTest : public testing::ViewFixture {
protected:
    std::shared_ptr<ZSwitchCell> makeOption(std::string title = "8000名片赞 (¥18)") {
        auto option = ZSwitchCell::create(std::move(title));
        // Tests that need to see the option's state when the block runs replace this counting
        // block with their own.
        option->setClickBlock([this] { ++clicks; });
        window->addSubview(option);
        option->layoutConstraints([&](LayoutConstraintBuilder& layout) {
            layout.left.equalTo(*window).offset(20);
            layout.top.equalTo(*window).offset(100);
            layout.size.equalTo(CGSize{200, 15});
        });
        // Frames are computed only here, so the frame checks and the taps that follow see the
        // final layout.
        window->layoutIfNeeded();
        return option;
    }
    static std::shared_ptr<UIImage> offImage() { return UIImage::imageNamed("purchase_switch_off.png"); }
    static std::shared_ptr<UIImage> onImage() { return UIImage::imageNamed("purchase_switch_on.png"); }

    int clicks = 0;
};

TEST_F(ZSwitchCellTest, ShowsTheRadioImageAndTheTitleBesideIt) {
    auto option = makeOption();
    ASSERT_TRUE(offImage());
    EXPECT_EQ(option->selectView()->image(), offImage());
    EXPECT_EQ(option->selectView()->image()->size(), (CGSize{15, 15}));
    expectFrame(*option->selectView(), {0, 0, 15, 15});
    // 20 high whatever the option's height: it reaches 2.5 points above and below.
    expectFrame(*option->textLabel(), {25, -2.5, 175, 20});
    EXPECT_EQ(option->textLabel()->text(), "8000名片赞 (¥18)");
    EXPECT_EQ(option->textLabel()->textColor(), UIColor::whiteColor());
    EXPECT_EQ(option->textLabel()->font(), UIFont::fontWithName("Avenir-Book", 14));

    // The title is copied once, at creation; `create()` gives an empty one.
    option->setTitle("other");
    EXPECT_EQ(option->textLabel()->text(), "8000名片赞 (¥18)");
    EXPECT_EQ(ZSwitchCell::create()->textLabel()->text(), "");
}

TEST_F(ZSwitchCellTest, TapSelectsOnceAndTellsTheOwnerAfterTheImageChanged) {
    struct Case {
        const char* name;
        bool selectedBefore;
        bool withBlock;
        int expectedClicks;
    };
    const Case cases[] = {
        {"not selected", false, true, 1},
        {"already selected: nothing happens", true, true, 0},
        {"not selected, no closure: still selected", false, false, 0},
    };
    for (const auto& row : cases) {
        // The fixture and its counter are shared by every row, so each row starts the count from
        // zero.
        clicks = 0;
        auto option = makeOption();
        bool selectedWhenTold = false;
        if (row.withBlock) {
            // The block captures a raw pointer, not the `shared_ptr`, so the option held by its
            // own block does not own itself.
            option->setClickBlock([&, option = option.get()] {
                ++clicks;
                // This reads the state while the block runs, which proves the option was selected
                // and its image swapped before the owner is told.
                selectedWhenTold = option->selected() && option->selectView()->image() == onImage();
            });
        } else {
            option->setClickBlock({});
        }
        option->setSelected(row.selectedBefore);

        // The window point (120, 107) is (100, 7) inside the option, past the 15-point image and
        // on the title.
        window->tap({120, 107});
        EXPECT_TRUE(option->selected()) << row.name;
        EXPECT_EQ(option->selectView()->image(), onImage()) << row.name;
        EXPECT_EQ(clicks, row.expectedClicks) << row.name;
        EXPECT_EQ(selectedWhenTold, row.expectedClicks == 1) << row.name;
        // Removing the row's option means the next row's tap reaches only the new option.
        option->removeFromSuperview();
    }
}

TEST_F(ZSwitchCellTest, TapsOnTheImageTheTitleOrThroughTheSelectorCount) {
    // In option terms these are (7, 7) inside the image and (130, 0) on the title. The title spans
    // y from -2.5 to 17.5, so y 0 is inside it.
    for (CGPoint point : {CGPoint{27, 107}, CGPoint{150, 100}}) { // the image; the title's upper edge
        auto option = makeOption();
        clicks = 0;
        window->tap(point);
        EXPECT_EQ(clicks, 1) << describe(point);
        option->removeFromSuperview();
    }
    auto option = makeOption();
    clicks = 0;
    EXPECT_TRUE(option->performSelector("click:"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ZSwitchCellTest, SelectionInCodeIsSilentAndOnlyTheOwnerDeselects) {
    auto option = makeOption();
    option->setSelected(true);
    EXPECT_EQ(option->selectView()->image(), onImage());
    EXPECT_EQ(clicks, 0);
    option->setSelected(false);
    EXPECT_EQ(option->selectView()->image(), offImage());
    // A tap after deselection in code still counts, so only code may clear the selection.
    window->tap({120, 107});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ZSwitchCellTest, CreationWithAFrameStops) {
    // The threadsafe style runs the death statement in a freshly started child process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ZSwitchCell::initWithFrame({0, 0, 10, 10}),
                 "Use of unimplemented initializer 'init\\(frame:\\)' for class 'Zembu.ZSwitchCell'");
}

} // namespace
} // namespace zembu
