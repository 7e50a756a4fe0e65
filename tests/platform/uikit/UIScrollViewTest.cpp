/*
 * Tests scroll view dragging, paging, bouncing, offset limits, tap handling and nested scroll
 * views by sending touches to the window. Two helpers drive the finger. swipe reports every move
 * at one instant, so the lift comes at high speed. slowDrag spaces its moves 0.1 s apart on the
 * run loop and rests before lifting, so the lift comes at rest. A ScrollLog delegate counts scroll
 * callbacks and records when a drag begins and where deceleration ends, giving each drag a begin
 * and end pair.
 */
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIScrollView.h"
#include "support/ViewFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace zembu {
namespace {

class ScrollLog : public UIScrollViewDelegate {
public:
    // Counted rather than logged, so programmatic moves can be checked by number.
    void scrollViewDidScroll(UIScrollView&) override { ++scrolls; }
    void scrollViewWillBeginDragging(UIScrollView&) override { events.push_back("begin"); }
    void scrollViewDidEndDecelerating(UIScrollView& scrollView) override {
        // Offsets are cut to whole numbers to match the integer expectations.
        events.push_back("end at " + std::to_string(int(scrollView.contentOffset().x)) + "," +
                         std::to_string(int(scrollView.contentOffset().y)));
    }

    int scrolls = 0;
    std::vector<std::string> events;
};

class Clicks : public NSObject {
public:
    const SelectorTable& selectorTable() const override {
        // Built once and chained to NSObject's table; maps "click:" to click.
        static const SelectorTable table(&NSObject::selectorTable(), {{"click:", SelectorTable::method(&Clicks::click)}});
        return table;
    }
    void click() { ++count; }
    int count = 0;
};

class UIScrollViewTest : public testing::ViewFixture {
protected:
    // A pager over three pages as wide as the screen, in the middle of the window.
    std::shared_ptr<UIScrollView> makePager() {
        auto pager = UIScrollView::create({0, 100, 375, 300});
        // Three pages of 375 points each; a height of 0 leaves no vertical scrolling.
        pager->setContentSize({375 * 3.0, 0});
        pager->setPagingEnabled(true);
        pager->setDelegate(log);
        window->addSubview(pager);
        return pager;
    }

    // A finger from `from` by `by`, in `steps` moves reported at one instant, lifted at once.
    void swipe(CGPoint from, CGPoint by, int steps = 4) {
        window->touchDown(from);
        // Each step places the finger step / steps of the way. With four steps, the moves land at
        // a quarter, a half, three quarters and the full distance.
        for (int step = 1; step <= steps; ++step)
            window->touchMove({from.x + by.x * step / steps, from.y + by.y * step / steps});
        window->touchUp({from.x + by.x, from.y + by.y});
    }

    // The same movement at a walking pace: a move every 0.1 s, then a rest before lifting.
    void slowDrag(CGPoint from, CGPoint by, int steps = 10) {
        window->touchDown(from);
        for (int step = 1; step <= steps; ++step) {
            loop().runFor(0.1);
            window->touchMove({from.x + by.x * step / steps, from.y + by.y * step / steps});
        }
        // The rest lets the speed fall away, so the lift decides the page by position alone.
        loop().runFor(0.5);
        window->touchUp({from.x + by.x, from.y + by.y});
    }

    std::shared_ptr<ScrollLog> log = std::make_shared<ScrollLog>();
};

TEST_F(UIScrollViewTest, SwipesTurnAPagerOnePageAtATimeAndEndDecelerating) {
    auto pager = makePager();
    struct Step {
        CGFloat fingerDx;
        CGFloat expectedOffset;
    };
    // Fast swipes turn one page in the swipe's direction whatever their length, even the 30-point
    // one. At the last page, a further left swipe springs back to 750.
    const Step steps[] = {
        {-100, 375}, // a quick swipe to the left turns to the next page
        {-100, 750},
        {-100, 750}, // past the last page: springs back
        {+120, 375},
        {-1000, 750}, // however far it goes, one page per swipe
        {+30, 375},
    };
    int swipes = 0;
    for (const auto& step : steps) {
        swipe({200, 200}, {step.fingerDx, 0});
        ++swipes;
        EXPECT_EQ(pager->contentOffset(), (CGPoint{step.expectedOffset, 0})) << "swipe " << swipes;
        EXPECT_FALSE(pager->isDragging());
        // Each swipe adds exactly two events, a begin and an end.
        ASSERT_EQ(log->events.size(), std::size_t(2 * swipes));
        EXPECT_EQ(log->events.back(), "end at " + std::to_string(int(step.expectedOffset)) + ",0");
    }

    // A finger lifted far from where it came down, with no move reported between, swipes too.
    window->touchDown({200, 200});
    // From 375, a 100-point leftward lift with no move between still reaches the next page, 750.
    window->touchUp({100, 200});
    EXPECT_EQ(pager->contentOffset().x, 750);
}

TEST_F(UIScrollViewTest, SlowDragsSettleOnTheNearestPageButNeverMoreThanOne) {
    auto pager = makePager();
    slowDrag({300, 200}, {-150, 0}); // less than half a page, slowly: back to where it was
    EXPECT_EQ(pager->contentOffset().x, 0);
    slowDrag({300, 200}, {-200, 0}); // past half a page
    EXPECT_EQ(pager->contentOffset().x, 375);
    // From 375, 340 points takes the offset to 715, nearest 750. Then 345 back gives 405, nearest
    // 375, and 350 gives 725, nearest 750.
    slowDrag({360, 200}, {-340, 0});
    slowDrag({10, 200}, {+345, 0});
    slowDrag({360, 200}, {-350, 0});
    EXPECT_EQ(pager->contentOffset().x, 750);
    // Five slow drags, two events each.
    EXPECT_EQ(log->events.size(), 10u);

    pager->setContentOffset({0, 0});
    window->touchDown({360, 200});
    // The finger covers 760 points from offset 0, more than two pages, and is held for a second
    // before lifting.
    for (int x = 340; x >= -400; x -= 20) { // two pages' worth, with the finger held at the end
        loop().runFor(0.05);
        window->touchMove({CGFloat(x), 200});
    }
    EXPECT_TRUE(pager->isDragging());
    loop().runFor(1);
    window->touchUp({-400, 200});
    // The drag still ends only one page from where it started, not on the page nearest the finger.
    EXPECT_EQ(pager->contentOffset().x, 375);
}

TEST_F(UIScrollViewTest, DragFollowsTheFingerWithinTheContentAndGivesAtTheEdges) {
    auto scroller = UIScrollView::create({0, 0, 375, 600});
    scroller->setContentSize({375, 1000});
    scroller->setDelegate(log);
    window->addSubview(scroller);

    // Content 1000 high in a 600-point view allows offsets 0 to 400, so a finger moving up 200
    // points raises the offset by 200.
    window->touchDown({100, 500});
    window->touchMove({100, 300});
    EXPECT_TRUE(scroller->isDragging());
    EXPECT_EQ(scroller->contentOffset(), (CGPoint{0, 200}));
    window->touchMove({100, 100}); // 400 of the 400 possible
    window->touchMove({100, 60});  // 40 more: half of it shows, with bounces
    // Beyond the limit, only half the finger's movement shows: 400 + 40 / 2 = 420.
    EXPECT_EQ(scroller->contentOffset(), (CGPoint{0, 420}));
    window->touchUp({100, 60});
    // Lifting springs back to the limit, and the deceleration end reports 400.
    EXPECT_EQ(scroller->contentOffset(), (CGPoint{0, 400}));
    EXPECT_EQ(log->events, (std::vector<std::string>{"begin", "end at 0,400"}));

    // Without bounces the offset is clamped: pulling down 499 points from 400 would reach -99,
    // which shows as 0.
    scroller->setBounces(false);
    window->touchDown({100, 100});
    window->touchMove({100, 400});
    window->touchMove({100, 599});
    EXPECT_EQ(scroller->contentOffset(), (CGPoint{0, 0}));
    window->touchUp({100, 599});

    // Sideways movement does not move content that is no wider than the view.
    swipe({100, 300}, {-200, -5});
    EXPECT_EQ(scroller->contentOffset().x, 0);
}

TEST_F(UIScrollViewTest, TheOffsetComesBackInsideTheContentWhenItsLimitsChange) {
    struct Case {
        const char* name;
        std::function<void(UIScrollView&)> change;
        CGPoint expectedOffset;
    };
    // Each scroller starts with 500 × 1000 content in a 375 × 600 view, at its largest offsets
    // (125, 400). Content of 425 × 700 allows at most (50, 100), and a 900-point height allows y
    // up to 100. Insets of 10 left and 64 top let content that fits rest at (-10, -64). A 49-point
    // bottom inset alone raises the y limit to 449, so 400 stays.
    const Case cases[] = {
        {"content shrinks",
         [](UIScrollView& view) {
             view.setContentSize({425, 700});
         },
         {50, 100}},
        {"content fits",
         [](UIScrollView& view) {
             view.setContentSize({300, 300});
         },
         {0, 0}},
        {"frame grows",
         [](UIScrollView& view) {
             view.setFrame({0, 0, 375, 900});
         },
         {125, 100}},
        {"bounds grow",
         [](UIScrollView& view) {
             view.setBounds({125, 400, 375, 900});
         },
         {125, 100}},
        {"layout grows it",
         [](UIScrollView& view) {
             view.layoutConstraints([](LayoutConstraintBuilder& layout) { layout.height.equalTo(900); });
             view.layoutIfNeeded();
         },
         {125, 100}},
        {"content fits inside its inset",
         [](UIScrollView& view) {
             view.setContentInset({64, 10, 49, 10});
             view.setContentSize({300, 300});
         },
         {-10, -64}},
        {"an inset that gives room keeps it",
         [](UIScrollView& view) {
             view.setContentInset({64, 0, 49, 0});
         },
         {125, 400}},
        {"a program may set any offset",
         [](UIScrollView& view) {
             // Setting the offset directly is not clamped; only a change of the limits pulls it
             // back.
             view.setContentOffset({0, -300});
         },
         {0, -300}},
    };
    for (const auto& row : cases) {
        auto scroller = UIScrollView::create({0, 0, 375, 600});
        scroller->setContentSize({500, 1000});
        scroller->setContentOffset({125, 400}); // the far corner
        window->addSubview(scroller);
        row.change(*scroller);
        EXPECT_EQ(scroller->contentOffset(), row.expectedOffset) << row.name;
        // Removed so the next case's scroller is alone in the window.
        scroller->removeFromSuperview();
    }
}

TEST_F(UIScrollViewTest, ContentThatFitsFollowsADragAndSpringsBackOnlyWhereTheViewAlwaysBounces) {
    auto scroller = UIScrollView::create({0, 0, 375, 600});
    // Insets of 64 and 49 plus 300 points of content total 413, less than 600, so nothing can
    // scroll vertically and -64 is the resting offset.
    scroller->setContentInset({64, 0, 49, 0});
    scroller->setContentSize({375, 300});
    scroller->setContentOffset({0, -64});
    scroller->setDelegate(log);
    window->addSubview(scroller);

    swipe({100, 400}, {0, -100});
    // Without alwaysBounceVertical, the swipe is not taken as a drag at all.
    EXPECT_EQ(scroller->contentOffset(), (CGPoint{0, -64}));
    EXPECT_TRUE(log->events.empty()) << "no drag began";

    scroller->setAlwaysBounceVertical(true);
    window->touchDown({100, 400});
    window->touchMove({100, 300});
    EXPECT_EQ(scroller->contentOffset(), (CGPoint{0, -14})); // half of the 100 points past the edge
    scroller->setContentSize({375, 200});                      // the finger keeps it where it is
    EXPECT_EQ(scroller->contentOffset(), (CGPoint{0, -14}));
    window->touchUp({100, 300});
    // Lifting springs back to the resting -64.
    EXPECT_EQ(scroller->contentOffset(), (CGPoint{0, -64}));
    EXPECT_EQ(log->events, (std::vector<std::string>{"begin", "end at 0,-64"}));

    // Sideways, and without bounces, it still does not move.
    swipe({300, 400}, {-100, 0});
    // Turning bounces off stops even the always-bounce vertical drag.
    scroller->setBounces(false);
    swipe({100, 400}, {0, -100});
    EXPECT_EQ(scroller->contentOffset(), (CGPoint{0, -64}));
    // Neither swipe began a drag, so the log still holds only the earlier pair.
    EXPECT_EQ(log->events.size(), 2u);
}

TEST_F(UIScrollViewTest, ProgramMovesTheOffsetAtOnceAndOnlyDragsDecelerate) {
    auto pager = makePager();
    // Even when asked to animate, the offset moves at once, with a single didScroll.
    pager->setContentOffset({750, 0}, true);
    EXPECT_EQ(pager->contentOffset(), (CGPoint{750, 0}));
    // The bounds origin is the content offset.
    EXPECT_EQ(pager->bounds(), (CGRect{750, 0, 375, 300}));
    EXPECT_EQ(log->scrolls, 1);
    pager->setContentOffset({750, 0}, true); // where it is already: nothing moves
    EXPECT_EQ(log->scrolls, 1);
    // Running the loop produces no begin or end, since programmatic moves do not decelerate.
    loop().runFor(1);
    EXPECT_TRUE(log->events.empty());

    pager->setScrollEnabled(false);
    // With scrolling disabled, a swipe leaves the page as it is and begins no drag.
    swipe({200, 200}, {+200, 0});
    EXPECT_EQ(pager->contentOffset().x, 750);
    EXPECT_TRUE(log->events.empty());
}

TEST_F(UIScrollViewTest, ATapReachesTheContentButADragCancelsIt) {
    auto pager = makePager();
    auto clicks = std::make_shared<Clicks>();
    auto button = UIButton::create({20, 20, 200, 100});
    button->addTarget(clicks, "click:", UIControlEvents::TouchUpInside);
    pager->addSubview(button);

    // (100, 150) in the window is (100, 50) in the pager, inside the button.
    window->tap({100, 150});
    EXPECT_EQ(clicks->count, 1);
    EXPECT_EQ(pager->contentOffset().x, 0);

    window->touchDown({100, 150});
    window->touchMove({95, 150}); // within a tap's slop: still the button's
    EXPECT_TRUE(button->isHighlighted());
    // 40 points from the touch-down point is beyond the slop. The pager takes the touch, the
    // button loses its highlight, and no click follows.
    window->touchMove({60, 150});
    EXPECT_FALSE(button->isHighlighted());
    window->touchUp({60, 150});
    EXPECT_EQ(clicks->count, 1);
    // The moves came at one instant, so the lift counts as a fast swipe and turns a page.
    EXPECT_EQ(pager->contentOffset().x, 375);
}

TEST_F(UIScrollViewTest, InnermostScrollViewThatCanMoveThatWayTakesTheDrag) {
    auto pager = makePager();
    auto list = UIScrollView::create({0, 0, 375, 300});
    list->setContentSize({375, 900});
    pager->addSubview(list);
    // Placed on the pager's second page.
    auto grid = UIScrollView::create({375, 0, 375, 300}); // all its content fits: it cannot move
    grid->setContentSize({375, 200});
    pager->addSubview(grid);

    // (200, 300) in the window is y 200 in the pager, inside the list; the list can move
    // vertically, so it takes the drag.
    swipe({200, 300}, {0, -150});
    EXPECT_EQ(list->contentOffset(), (CGPoint{0, 150}));
    EXPECT_EQ(pager->contentOffset(), (CGPoint{0, 0}));

    // The list cannot move sideways, so the horizontal drag passes to the pager.
    swipe({200, 300}, {-150, 0});
    EXPECT_EQ(list->contentOffset(), (CGPoint{0, 150}));
    EXPECT_EQ(pager->contentOffset(), (CGPoint{375, 0}));

    // Over the grid, neither the grid nor the pager, whose content height is 0, can move
    // vertically, so nothing moves.
    swipe({200, 300}, {0, -150});
    EXPECT_EQ(grid->contentOffset(), (CGPoint{0, 0}));
    EXPECT_EQ(pager->contentOffset(), (CGPoint{375, 0}));
    swipe({200, 300}, {-150, 0});
    EXPECT_EQ(pager->contentOffset(), (CGPoint{750, 0}));
}

} // namespace
} // namespace zembu
