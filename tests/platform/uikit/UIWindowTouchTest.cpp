/*
 * Tests how the window routes touches and typing: hit testing by hidden, alpha, interaction and
 * bounds, tap recognisers that send selector actions, buttons that fire on touch-up inside,
 * touches passing up to a superview, first responders with keyboard and accessory, and animation
 * timing. Receiver counts actions delivered by selector name, and TouchLog records which touch
 * callbacks reach it. The fixture's window synthesises input with tap, touchDown, touchMove,
 * touchUp and typeText.
 */
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIToolbar.h"
#include "support/ViewFixture.h"

namespace zembu {
namespace {

using UIWindowTouchTest = testing::ViewFixture;

// Counts the actions it receives, by selector.
class Receiver : public NSObject {
public:
    // Actions reach Receiver by looking up the selector string in this table, which chains to
    // NSObject's table and is built once as a function-local static. "save:" maps to a method that
    // takes no sender.
    const SelectorTable& selectorTable() const override {
        static const SelectorTable table(&NSObject::selectorTable(),
                                         {{"click:", SelectorTable::method(&Receiver::click)},
                                          {"save:", SelectorTable::method(&Receiver::save)}});
        return table;
    }
    // Keeps the sender so tests can check whether the recogniser or the button sent the action.
    void click(const Id& sender) {
        ++clicks;
        lastSender = sender;
    }
    void save() { ++saves; }

    int clicks = 0;
    int saves = 0;
    Id lastSender;
};

// A view that records the touches that reach it.
class TouchLog : public UIView {
public:
    // The inherited constructors are private, so create is the way to make one, and it returns a
    // shared_ptr.
    static std::shared_ptr<TouchLog> create(const CGRect& frame) { return std::shared_ptr<TouchLog>(new TouchLog(frame)); }
    void touchesBegan(const UITouchSet& touches, const UIEvent&) override { events.push_back("began"); }
    void touchesEnded(const UITouchSet& touches, const UIEvent&) override {
        events.push_back("ended");
        // Stores the first touch's point in this view's own coordinates, which the superview test
        // compares.
        location = touches.front()->locationInView(this);
    }
    void touchesCancelled(const UITouchSet&, const UIEvent&) override { events.push_back("cancelled"); }

    std::vector<std::string> events;
    CGPoint location;

private:
    using UIView::UIView;
};

TEST_F(UIWindowTouchTest, HitTestingSkipsViewsThatCannotTakeTheTouch) {
    struct Case {
        const char* name;
        std::function<void(UIView&)> change;
        bool hitsChild;
    };
    // The alpha rows bracket the cutoff: 0.009 is skipped, while exactly 0.01 still takes the
    // touch.
    const Case cases[] = {
        {"plain", [](UIView&) {}, true},
        {"hidden", [](UIView& view) { view.setHidden(true); }, false},
        {"alpha below 0.01", [](UIView& view) { view.setAlpha(0.009); }, false},
        {"alpha 0.01", [](UIView& view) { view.setAlpha(0.01); }, true},
        {"no user interaction", [](UIView& view) { view.setUserInteractionEnabled(false); }, false},
    };
    for (const auto& row : cases) {
        auto parent = UIView::create({0, 0, 200, 200});
        auto child = UIView::create({50, 50, 50, 50});
        parent->addSubview(child);
        window->addSubview(parent);
        row.change(*child);
        // Window point (60, 60) lies inside the child at (50, 50) with size 50; when the child
        // refuses the touch, the parent is the deepest view that takes it.
        auto hit = window->hitTest({60, 60}, nullptr);
        EXPECT_EQ(hit == child, row.hitsChild) << row.name;
        EXPECT_EQ(hit, row.hitsChild ? std::shared_ptr<UIView>(child) : parent) << row.name;
        // Removing the parent makes each row start from an empty window.
        parent->removeFromSuperview();
    }
}

TEST_F(UIWindowTouchTest, HitTestingRespectsBoundsAndTheirOrigin) {
    auto parent = UIView::create({0, 100, 100, 100});
    // The subview spans x 80 to 180 in the parent, which is only 100 wide.
    auto overhanging = UIView::create({80, 0, 100, 20}); // reaches past the parent's right edge
    parent->addSubview(overhanging);
    window->addSubview(parent);
    // (90, 110) is (90, 10) in the parent, so it is inside both the parent and the overhanging
    // subview.
    EXPECT_EQ(window->hitTest({90, 110}, nullptr), overhanging);
    // (150, 110) lies inside the subview's frame but outside its parent, and a subview is only
    // reached through a parent that contains the point, so the window itself is returned.
    EXPECT_EQ(window->hitTest({150, 110}, nullptr), window); // outside the parent: not hit

    // Scrolled by 60: the subview shows 60 points further left.
    parent->setBounds({60, 0, 100, 100});
    // With bounds origin x 60, window x 30 is parent x 30 + 60 = 90, which lies inside the
    // subview's 80 to 180.
    EXPECT_EQ(window->hitTest({30, 110}, nullptr), overhanging);
    // The subview's origin, x 80 in the parent, shows at 80 - 60 = 20 in the window.
    EXPECT_EQ(overhanging->convertPoint({0, 0}, nullptr).x, 20);
    // Window x 30 is parent bounds x 90, and 90 - 80 = 10 in the subview.
    EXPECT_EQ(overhanging->convertPointFromView({30, 110}, nullptr).x, 10);
}

TEST_F(UIWindowTouchTest, TapRecogniserSendsItsActionThroughTheSelectorAndCancelsTheViewsTouch) {
    auto receiver = std::make_shared<Receiver>();
    auto option = TouchLog::create({0, 0, 100, 40});
    auto image = UIView::create({0, 0, 15, 15});
    // The image refuses touches, so hit testing falls through to the option beneath it.
    image->setUserInteractionEnabled(false);
    option->addSubview(image);
    // The recogniser sends click: to the receiver and passes itself as the sender.
    auto recogniser = UITapGestureRecognizer::create(receiver, "click:");
    option->addGestureRecognizer(recogniser);
    window->addSubview(option);

    window->tap({5, 5}); // on the image, which takes no touches: the option gets it
    EXPECT_EQ(receiver->clicks, 1);
    EXPECT_EQ(receiver->lastSender, recogniser);
    EXPECT_EQ(recogniser->view(), option);
    // The option sees the touch begin, and then it is cancelled once the recogniser takes the tap,
    // so touchesEnded never runs.
    EXPECT_EQ(option->events, (std::vector<std::string>{"began", "cancelled"}));

    window->touchDown({5, 5});
    window->touchMove({60, 5}); // a drag is no tap
    // The touch ends 55 points from where it began, and the recogniser must not count that.
    window->touchUp({60, 5});
    EXPECT_EQ(receiver->clicks, 1);
}

TEST_F(UIWindowTouchTest, ButtonFiresOnTouchUpInsideOnly) {
    auto receiver = std::make_shared<Receiver>();
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame({100, 100, 100, 50});
    button->addTarget(receiver, "click:", UIControlEvents::TouchUpInside);
    window->addSubview(button);

    window->touchDown({150, 125});
    // Touching down inside highlights the button; lifting outside clears the highlight without
    // sending the action.
    EXPECT_TRUE(button->isHighlighted());
    window->touchUp({150, 300}); // ends outside
    EXPECT_EQ(receiver->clicks, 0);
    EXPECT_FALSE(button->isHighlighted());

    // (199, 149) is the last point inside the 100 by 50 frame at (100, 100).
    window->tap({199, 149});
    EXPECT_EQ(receiver->clicks, 1);
    EXPECT_EQ(receiver->lastSender, button);

    // The frame covers x 100 up to but not including 200, so x 200 misses it.
    window->tap({200, 125}); // the right edge is outside
    EXPECT_EQ(receiver->clicks, 1);
}

TEST_F(UIWindowTouchTest, ButtonKeepsItsTapFromATapRecogniserAbove) {
    auto receiver = std::make_shared<Receiver>();
    auto holder = UIView::create({0, 0, 300, 300});
    holder->addGestureRecognizer(UITapGestureRecognizer::create(receiver, "save:"));
    auto button = UIButton::create({10, 10, 50, 50});
    button->addTarget(receiver, "click:", UIControlEvents::TouchUpInside);
    holder->addSubview(button);
    window->addSubview(holder);

    // A tap on the button goes to the button and not to the holder's recogniser, while a tap
    // elsewhere in the holder reaches the recogniser.
    window->tap({20, 20});
    EXPECT_EQ(receiver->clicks, 1);
    EXPECT_EQ(receiver->saves, 0);
    window->tap({200, 200});
    EXPECT_EQ(receiver->saves, 1);
}

TEST_F(UIWindowTouchTest, TouchesAViewDoesNotHandleGoUpToItsSuperview) {
    auto parent = TouchLog::create({0, 0, 200, 200});
    auto child = UIView::create({100, 100, 50, 50});
    parent->addSubview(child);
    window->addSubview(parent);
    // The child is a plain view, so the touch passes up to TouchLog; the parent sits at the
    // window's origin, so the recorded location equals the window point.
    window->tap({110, 120});
    EXPECT_EQ(parent->events, (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(parent->location, (CGPoint{110, 120}));
}

TEST_F(UIWindowTouchTest, TextFieldTakesTypingWithTheKeyboardAndAccessoryAtTheBottom) {
    auto receiver = std::make_shared<Receiver>();
    auto field = UITextField::create({75, 100, 300, 16});
    // The NumberPad layout decides which key is subview 4, the one tapped below.
    field->setKeyboardType(UIKeyboardType::NumberPad);
    auto toolbar = UIToolbar::create({0, 0, 375, 50});
    toolbar->setItems({UIBarButtonItem::create("取消", UIBarButtonItemStyle::Plain, receiver, "click:"),
                       UIBarButtonItem::createSystemItem(UIBarButtonSystemItem::FlexibleSpace),
                       UIBarButtonItem::create("保存", UIBarButtonItemStyle::Done, receiver, "save:")});
    field->setInputAccessoryView(toolbar);
    auto other = UITextField::create({75, 200, 300, 16});
    window->addSubview(field);
    window->addSubview(other);

    // Tapping inside the field makes it first responder, which shows the keyboard with the toolbar
    // as its accessory.
    window->tap({80, 105});
    ASSERT_TRUE(field->isFirstResponder());
    auto keyboard = window->keyboardView();
    ASSERT_TRUE(keyboard);
    // The keyboard is 216 tall and ends at 451 + 216 = 667; the 50-tall toolbar sits right above
    // it at 451 - 50 = 401 and is the window's topmost subview.
    testing::expectFrame(*keyboard, {0, 451, 375, 216});
    testing::expectFrame(*toolbar, {0, 401, 375, 50});
    EXPECT_EQ(window->subviews().back(), toolbar);

    // typeText returns true while a field is first responder and false once none is, as the end of
    // this test checks.
    EXPECT_TRUE(window->typeText("123"));
    // Layout runs so the keys have frames; a key's centre is converted to window coordinates
    // because tap takes window points.
    window->layoutAndDisplayIfNeeded();
    window->tap(keyboard->convertPoint(keyboard->subviews()[4]->frame().center(), nullptr)); // "5"
    EXPECT_EQ(field->text(), "1235");

    // "保存" sits at the toolbar's right end, above the keyboard.
    window->tap({370 - 16, 426});
    EXPECT_EQ(receiver->saves, 1);

    // One first responder per window.
    EXPECT_TRUE(other->becomeFirstResponder());
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(toolbar->superview());
    EXPECT_TRUE(window->typeText("9"));
    EXPECT_EQ(other->text(), "9");

    EXPECT_TRUE(other->resignFirstResponder());
    EXPECT_FALSE(window->keyboardView());
    // With no first responder, typing is refused.
    EXPECT_FALSE(window->typeText("x"));
}

TEST_F(UIWindowTouchTest, ReturnKeyAsksTheDelegateAndRemovingTheFieldResignsIt) {
    struct Delegate : UITextFieldDelegate {
        bool textFieldShouldReturn(UITextField&) override {
            ++returns;
            return true;
        }
        int returns = 0;
    };
    auto delegate = std::make_shared<Delegate>();
    auto field = UITextField::create({0, 0, 100, 20});
    field->setDelegate(delegate);
    window->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    // The newline asks the delegate and is not added to the text.
    window->typeText("ab\n");
    EXPECT_EQ(field->text(), "ab");
    EXPECT_EQ(delegate->returns, 1);

    // Taking the field out of the window clears the window's first responder and removes the
    // keyboard.
    field->removeFromSuperview();
    EXPECT_FALSE(window->firstResponder());
    EXPECT_FALSE(window->keyboardView());
    EXPECT_FALSE(field->becomeFirstResponder()); // not in a window
}

TEST_F(UIWindowTouchTest, AnimationSetsFinalValuesAtOnceAndCompletesAfterItsDuration) {
    auto view = UIView::create({0, 0, 10, 10});
    bool finished = false;
    // The animation block runs at once, so alpha reads 0.3 straight away; the completion gets true
    // only after 0.5 seconds of loop time.
    UIView::animateWithDuration(
        0.5, [&] { view->setAlpha(0.3); }, [&](bool done) { finished = done; });
    EXPECT_EQ(view->alpha(), 0.3);
    // 0.49 seconds falls short of the duration, and 0.02 more goes past it.
    loop().runFor(0.49);
    EXPECT_FALSE(finished);
    loop().runFor(0.02);
    EXPECT_TRUE(finished);
}

} // namespace
} // namespace zembu
