/*
 * Tests ScreenInspector on views added to the ViewFixture window. frontmostShowing finds the
 * frontmost visible view showing a given text, with its rect in window coordinates.
 * textsTopToBottom lists the shown texts in reading order, and dump writes the view tree. Each
 * test builds views, adds them to the fixture's window and inspects the window, so every expected
 * frame is in window coordinates.
 */
#include "platform/simulator/ScreenInspector.h"
#include "platform/uikit/CATextLayer.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextField.h"
#include "support/ViewFixture.h"

#include <sstream>

namespace zembu {
namespace {

using ScreenInspectorTest = testing::ViewFixture;

// A label with the given text and frame, not yet in any tree.
std::shared_ptr<UILabel> label(const std::string& text, const CGRect& frame) {
    auto made = UILabel::create(frame);
    made->setText(text);
    return made;
}

TEST_F(ScreenInspectorTest, VisibleMeansInTheTreeShownOpaqueEnoughAndPartlyInside) {
    struct Case {
        const char* name;
        CGRect frame;                              // of the label, inside a 100 x 100 holder at (50, 50)
        std::function<void(UIView& holder, UIView& label)> change;
        bool visible;
    };
    // Worked cases. "Outside its holder" puts the label at window x 170 to 220, inside the
    // 375-wide window, so it shows unless the holder clips. "Outside the window" starts at window
    // x 450. "Partly clipped" spans holder x 90 to 140, leaving 10 points inside the 100-wide
    // holder. "Scrolled past" moves the bounds origin down 200, so the label's y 10 to 30 ends up
    // above the holder.
    const Case cases[] = {
        {"plain", {10, 10, 50, 20}, [](UIView&, UIView&) {}, true},
        {"hidden", {10, 10, 50, 20}, [](UIView&, UIView& l) { l.setHidden(true); }, false},
        {"hidden ancestor", {10, 10, 50, 20}, [](UIView& h, UIView&) { h.setHidden(true); }, false},
        {"alpha below 0.01", {10, 10, 50, 20}, [](UIView&, UIView& l) { l.setAlpha(0.005); }, false},
        {"transparent ancestor", {10, 10, 50, 20}, [](UIView& h, UIView&) { h.setAlpha(0); }, false},
        {"alpha 0.01", {10, 10, 50, 20}, [](UIView&, UIView& l) { l.setAlpha(0.01); }, true},
        {"outside its holder", {120, 10, 50, 20}, [](UIView&, UIView&) {}, true},
        {"clipped away by its holder", {120, 10, 50, 20}, [](UIView& h, UIView&) { h.setClipsToBounds(true); }, false},
        {"partly clipped", {90, 10, 50, 20}, [](UIView& h, UIView&) { h.setClipsToBounds(true); }, true},
        {"outside the window", {400, 10, 50, 20}, [](UIView&, UIView&) {}, false},
        {"holder scrolled past it", {10, 10, 50, 20},
         [](UIView& h, UIView&) { h.setClipsToBounds(true); h.setBounds({0, 200, 100, 100}); }, false},
        {"no area", {10, 10, 0, 20}, [](UIView&, UIView&) {}, false},
    };
    // Each row gets a fresh holder and label, removed again at the end, so one row's change cannot
    // leak into the next.
    for (const auto& row : cases) {
        auto holder = UIView::create({50, 50, 100, 100});
        auto shown = label("看得见", row.frame);
        holder->addSubview(shown);
        window->addSubview(holder);
        row.change(*holder, *shown);
        EXPECT_EQ(ScreenInspector::frontmostShowing(*window, "看得见").has_value(), row.visible) << row.name;
        holder->removeFromSuperview();
    }
    EXPECT_FALSE(ScreenInspector::frontmostShowing(*window, "看得见")) << "out of the tree";
}

TEST_F(ScreenInspectorTest, TextsOfLabelsButtonsFieldsAndTextLayersTopToBottom) {
    auto button = UIButton::create({0, 300, 375, 44});
    button->setTitle("支付");
    auto field = UITextField::create({20, 200, 200, 40});
    field->setPlaceholder("QQ号");
    auto layered = UIView::create({0, 100, 375, 40});
    auto segment = CATextLayer::create();
    segment->setFrame({200, 10, 100, 20});
    segment->setString(NSAttributedString("QQ"));
    layered->layer()->addSublayer(segment);
    window->addSubview(button);
    window->addSubview(field);
    window->addSubview(layered);
    window->addSubview(label("标题", {0, 20, 375, 44}));
    window->addSubview(label("右", {300, 400, 50, 20}));
    window->addSubview(label("左", {10, 400, 50, 20}));

    // Sorted by top edge: 20 for the title, 110 for the layer, 200 for the field and 300 for the
    // button. The two labels at y 400 are then ordered by left edge, so the one at x 10 comes
    // before the one at x 300 even though it was added later.
    EXPECT_EQ(ScreenInspector::textsTopToBottom(*window),
              (std::vector<std::string>{"标题", "QQ", "QQ号", "支付", "左", "右"}));
    // A text layer's rect adds its layer frame to its view's origin: (200, 10) inside a view at
    // (0, 100) gives (200, 110).
    auto segmentText = ScreenInspector::frontmostShowing(*window, "QQ");
    ASSERT_TRUE(segmentText);
    EXPECT_EQ(segmentText->rect, (CGRect{200, 110, 100, 20}));

    // Once the field holds text, it shows that text and no longer its placeholder.
    field->setText("12345");
    EXPECT_FALSE(ScreenInspector::frontmostShowing(*window, "QQ号")) << "the placeholder goes once there is text";
    EXPECT_TRUE(ScreenInspector::frontmostShowing(*window, "12345"));
}

TEST_F(ScreenInspectorTest, FrontmostIsTheLastDrawn) {
    auto back = label("同名", {0, 0, 100, 30});
    auto front = label("同名", {0, 100, 100, 30});
    auto holder = UIView::create({0, 100, 375, 200});
    holder->addSubview(front);
    window->addSubview(holder);
    // Index 0 puts this label below the holder, so the label inside the holder is drawn later and
    // wins. Its rect is the holder's y of 100 plus its own 100.
    window->insertSubview(back, 0);
    auto found = ScreenInspector::frontmostShowing(*window, "同名");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->view, front);
    EXPECT_EQ(found->rect, (CGRect{0, 200, 100, 30}));
}

TEST_F(ScreenInspectorTest, DumpGivesClassWindowFrameHiddenAndText) {
    auto holder = UIView::create({10, 20, 200, 100});
    auto shown = label("行\n二", {5, 5, 50, 20});
    holder->addSubview(shown);
    auto hidden = UIView::create({0, 50, 10, 10});
    hidden->setHidden(true);
    holder->addSubview(hidden);
    window->addSubview(holder);
    std::ostringstream out;
    // Each depth adds two spaces of indent and frames are in window coordinates. A newline inside
    // a text is written escaped, and a hidden view ends with the word hidden.
    ScreenInspector::dump(*window, out);
    EXPECT_EQ(out.str(), "UIWindow (0, 0, 375, 667)\n"
                         "  UIView (10, 20, 200, 100)\n"
                         "    UILabel (15, 25, 50, 20) \"行\\n二\"\n"
                         "    UIView (10, 70, 10, 10) hidden\n");
}

} // namespace
} // namespace zembu
