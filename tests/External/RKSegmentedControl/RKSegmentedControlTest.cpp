/*
 * Tests the segmented control. makeControl puts each control in the fixture's window with two
 * titles, at 320 x 55 below y 64, and its index-change closure appends each reported index to
 * indices. The cases cover how segment width, text layers and the stripe follow the frame, and
 * where the stripe lies for each index and whether its pixels show. They also cover which taps
 * change the selection, that targets hear nothing, how a stored index or a replaced stripe or
 * scroll view is treated before and after the first drawing, and how text is cut. Renders at scale
 * 2 let pixels be counted against rectangles given in points.
 */
#include "External/RKSegmentedControl/RKSegmentedControl.h"

#include "Utils/UIColor+Zembu.h"
#include "platform/uikit/CATextLayer.h"
#include "platform/uikit/ViewRenderer.h"
#include "support/ViewFixture.h"

#include <cmath>

namespace zembu {
namespace {

using testing::expectFrame;

// The home tab's control: two titles, 320 x 55 at y 64 on a dark background.
class RKSegmentedControlTest : public testing::ViewFixture {
protected:
    // The control's y in the window. Taps and render rectangles add it to positions local to the
    // control.
    static constexpr CGFloat Top = 64;

    // The closure is set before the control enters the window, so every index reported from then
    // on is recorded.
    std::shared_ptr<RKSegmentedControl> makeControl(RKSegmentedControl::Titles titles = std::vector<std::string>{
                                                        "QQ业务", "其他业务"},
                                                    CGRect frame = {0, Top, 320, 55}) {
        auto control = RKSegmentedControl::create(std::move(titles));
        control->setBackgroundColor(UIColorFromHex(0x1d1d26));
        control->setIndexChangeBlock([this](int index) { indices.push_back(index); });
        window->addSubview(control);
        control->setFrame(frame);
        return control;
    }
    // Runs pending layout and display; the tests call this the drawing, and the control builds its
    // layers here.
    static void draw(UIView& view) { view.layoutAndDisplayIfNeeded(); }

    // Keeps only the CATextLayers among the scroll view's sublayers, in order; the stripe and
    // other layers are skipped.
    static std::vector<std::shared_ptr<CATextLayer>> textLayers(const RKSegmentedControl& control) {
        std::vector<std::shared_ptr<CATextLayer>> layers;
        for (auto& layer : control.scrollView()->layer()->sublayers()) {
            if (auto text = std::dynamic_pointer_cast<CATextLayer>(layer))
                layers.push_back(text);
        }
        return layers;
    }
    // A tolerance of 1e-9 absorbs floating-point rounding in derived rectangles.
    static void expectRect(const CGRect& actual, const CGRect& expected, const char* what) {
        EXPECT_NEAR(actual.minX(), expected.minX(), 1e-9) << what;
        EXPECT_NEAR(actual.minY(), expected.minY(), 1e-9) << what;
        EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << what;
        EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << what;
    }
    // Pixels of the stripe's colour in the render of `view`, inside and outside `rect` (points).
    static std::pair<int, int> stripePixels(UIView& view, const CGRect& rect) {
        // Renders at scale 2, so each point covers 2 x 2 pixels.
        auto image = renderView(view, 2);
        const auto& bitmap = *image->cgImage();
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < bitmap.height(); ++y) {
            for (int x = 0; x < bitmap.width(); ++x) {
                // Pixels that are not near the stripe's colour are skipped. For the rest, the
                // pixel's centre in points, (x + 0.5) / 2, decides whether it counts as inside or
                // outside.
                if (!bitmap.colorAtPixel(x, y).isApproximately(UIColorFromHex(0x8c88ff), 0.02))
                    continue;
                (rect.contains({(x + 0.5) / 2, (y + 0.5) / 2}) ? inside : outside)++;
            }
        }
        return {inside, outside};
    }

    std::vector<int> indices;
};

TEST_F(RKSegmentedControlTest, SegmentsTextAndStripeFollowTheFrame) {
    auto control = makeControl();
    draw(*window);
    // Two segments over 320 points make 160 points each.
    EXPECT_EQ(control->segmentWidth(), 160);
    expectFrame(*control->scrollView(), {0, 0, 320, 55});

    auto layers = textLayers(*control);
    ASSERT_EQ(layers.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        CGSize size = control->sizeForTitle(i);
        EXPECT_EQ(size.height, std::ceil(size.height));
        EXPECT_GT(size.height, 0);
        // Each text layer is centred vertically: y = (55 - height) / 2, with the height rounded up
        // to whole points.
        expectRect(layers[i]->frame(), {160.0 * i, (55 - size.height) / 2, 160, size.height}, "text layer");
        EXPECT_EQ(layers[i]->string().string(), i == 0 ? "QQ业务" : "其他业务");
        EXPECT_EQ(layers[i]->alignmentMode(), CATextLayerAlignmentMode::Center);
        EXPECT_EQ(layers[i]->truncationMode(), CATextLayerTruncationMode::End);
    }
    // The stripe is 3 points high on the control's bottom edge: y = 55 - 3 = 52.
    expectRect(control->selectionIndicatorLayer()->frame(), {0, 52, 160, 3}, "stripe");

    // A new frame: the setter still sees the old one; the layout pass then uses the new one.
    control->setFrame({0, Top, 200, 40});
    // The width stays the same until a layout pass runs; after that pass it is 200 / 2 = 100.
    EXPECT_EQ(control->segmentWidth(), 160);
    window->layoutIfNeeded();
    EXPECT_EQ(control->segmentWidth(), 100);
    expectFrame(*control->scrollView(), {0, 0, 200, 40});
    control->layoutIfNeeded();
    // A second layout pass must not add another scroll view.
    EXPECT_EQ(control->subviews().size(), 1u) << "one scroll view for the control's life";
}

TEST_F(RKSegmentedControlTest, StripeSitsUnderTheSelectedIndexAndOutOfViewPastTheLast) {
    struct Case {
        int index;
        CGRect stripe;
        bool inView;
    };
    // Index 2 is past the last segment, so its stripe starts at x = 2 * 160 = 320, right of the
    // control.
    const Case cases[] = {{0, {0, 52, 160, 3}, true}, {1, {160, 52, 160, 3}, true}, {2, {320, 52, 160, 3}, false}};
    for (const auto& row : cases) {
        indices.clear();
        auto control = makeControl();
        draw(*window);
        control->setSelectedSegmentIndex(row.index, false);
        // Even with false as the second argument, the index is reported through the closure.
        EXPECT_EQ(indices, std::vector<int>{row.index});
        expectRect(control->frameForSelectionIndicator(), row.stripe, "frameForSelectionIndicator");
        expectRect(control->selectionIndicatorLayer()->frame(), row.stripe, "stripe");
        EXPECT_EQ(control->scrollView()->layer()->sublayers().back(), control->selectionIndicatorLayer())
            << "over the text";

        // The window is wider than the control: a stripe past the last segment would show there.
        auto [inside, outside] = stripePixels(*window, row.stripe.offsetBy(0, Top));
        EXPECT_EQ(outside, 0) << row.index;
        // A 160 x 3 point stripe at scale 2 is 320 x 6 = 1920 pixels.
        if (row.inView)
            EXPECT_EQ(inside, 160 * 2 * 3 * 2) << row.index;
        else
            EXPECT_EQ(inside, 0) << "clipped by the scroll view";
        control->removeFromSuperview();
    }
}

TEST_F(RKSegmentedControlTest, TapSelectsTheSegmentUnderItOnlyWhenItChanges) {
    struct Case {
        const char* name;
        CGFloat x;
        std::vector<int> expected;
    };
    // 159.9 still lies in segment 0, which is already selected, so nothing is reported. 160 is the
    // first point of segment 1.
    const Case cases[] = {
        {"last point of segment 0, already selected", 159.9, {}},
        {"first point of segment 1", 160, {1}},
        {"right end of segment 1", 319.9, {1}},
    };
    for (const auto& row : cases) {
        indices.clear();
        auto control = makeControl();
        window->tap({row.x, Top + 20});
        EXPECT_EQ(indices, row.expected) << row.name;
        EXPECT_EQ(control->selectedSegmentIndex(), row.expected.empty() ? 0 : 1) << row.name;
        control->removeFromSuperview();
    }

    indices.clear();
    auto control = makeControl();
    window->tap({200, Top + 20});
    // Top + 50 is still inside the 55-point control, on segment 1, which is already selected, so
    // only the first tap reports.
    window->tap({200, Top + 50});
    EXPECT_EQ(indices, std::vector<int>{1}) << "a tap on the selected segment";
    window->touchDown({20, Top + 20});
    // A touch that goes down on segment 0 but ends 80 points down, outside the 55-point control,
    // selects nothing.
    window->touchUp({20, Top + 80}); // ends below the control
    EXPECT_EQ(indices, std::vector<int>{1}) << "a touch that ends outside";
    window->tap({20, Top + 20});
    EXPECT_EQ(indices, (std::vector<int>{1, 0}));
    expectRect(control->selectionIndicatorLayer()->frame(), {0, 52, 160, 3}, "stripe back under 0");
}

TEST_F(RKSegmentedControlTest, SelectionsAreToldOnlyThroughTheClosure) {
    struct Listener : NSObject {
        const SelectorTable& selectorTable() const override {
            static const SelectorTable table(&NSObject::selectorTable(),
                                             {{"changed:", SelectorTable::method(&Listener::changed)}});
            return table;
        }
        void changed() { ++events; }
        int events = 0;
    };
    auto listener = std::make_shared<Listener>();
    auto control = makeControl();
    // Both touch-up-inside and value-changed are registered, yet the listener is expected to hear
    // nothing.
    control->addTarget(listener, "changed:", UIControlEvents::TouchUpInside | UIControlEvents::ValueChanged);
    window->tap({200, Top + 20});
    EXPECT_EQ(indices, std::vector<int>{1});
    EXPECT_EQ(listener->events, 0);

    // The closure hears of every selection in code, also of the one already made.
    control->setSelectedSegmentIndex(1, false);
    EXPECT_EQ(indices, (std::vector<int>{1, 1}));
}

TEST_F(RKSegmentedControlTest, FirstDrawingPlacesTheStripeUnderTheStoredIndex) {
    // Selected through the operation before drawing: the closure hears of it, no stripe yet.
    auto selected = makeControl();
    // With true before any drawing, the index is reported, but the stripe is not yet in a layer
    // tree.
    selected->setSelectedSegmentIndex(1, true);
    EXPECT_EQ(indices, std::vector<int>{1});
    EXPECT_FALSE(selected->selectionIndicatorLayer()->superlayer());
    draw(*window);
    expectRect(selected->selectionIndicatorLayer()->frame(), {160, 52, 160, 3}, "stripe");
    selected->removeFromSuperview();

    // Stored directly: nothing told; the first drawing follows it, and a tap there is ignored.
    indices.clear();
    auto stored = makeControl();
    draw(*window);
    // The one-argument setter after the drawing stores the index without telling the closure or
    // moving the stripe.
    stored->setSelectedSegmentIndex(1);
    expectRect(stored->selectionIndicatorLayer()->frame(), {0, 52, 160, 3}, "stripe stays");
    // A second control at y 200 lets its first drawing pick up the stored index. The tap at y 220
    // hits its segment 1, which is already selected, so indices stays empty.
    auto fresh = makeControl(std::vector<std::string>{"QQ业务", "其他业务"}, {0, 200, 320, 55});
    fresh->setSelectedSegmentIndex(1);
    draw(*window);
    expectRect(fresh->selectionIndicatorLayer()->frame(), {160, 52, 160, 3}, "stripe under the stored index");
    window->tap({200, 220});
    EXPECT_TRUE(indices.empty());
}

TEST_F(RKSegmentedControlTest, TextIsFixedAtTheFirstDrawingAndCutAtItsEnd) {
    auto control = makeControl(std::vector<std::string>{"一个放不进这一段的很长很长很长的标题", "短"}, {0, Top, 120, 40});
    draw(*window);
    // Titles set after the first drawing are not drawn, so layer 1 keeps the earlier short title.
    control->setTitles(std::vector<std::string>{"x", "y"});
    draw(*window);
    auto layers = textLayers(*control);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_EQ(layers[1]->string().string(), "短");

    // The long title stays inside its 60-point segment; the short one is drawn in its own.
    auto image = renderView(*control, 2);
    // Counts near-white pixels over the full height within a range of points, doubling the points
    // into pixels at scale 2.
    auto whiteIn = [&](CGFloat from, CGFloat to) {
        int count = 0;
        for (int y = 0; y < image->cgImage()->height(); ++y) {
            for (int x = int(from * 2); x < int(to * 2); ++x)
                count += image->cgImage()->colorAtPixel(x, y).isApproximately(UIColor::whiteColor(), 0.1);
        }
        return count;
    };
    // The control is 120 wide, so each segment is 60 points. The long title must stay within 0 to
    // 60, points 60 to 80 must hold no text, and the centred short title lies within 80 to 100.
    EXPECT_GT(whiteIn(0, 60), 0);
    EXPECT_EQ(whiteIn(60, 80), 0) << "the long title spills into segment 1";
    EXPECT_GT(whiteIn(80, 100), 0);
}

TEST_F(RKSegmentedControlTest, AStripeSetBeforeTheDrawingIsTheOneShownAndMoved) {
    auto control = makeControl();
    auto made = control->selectionIndicatorLayer();
    auto stripe = CALayer::create();
    // Replaced before the first drawing: the new layer is the one put on top, and the original is
    // never added.
    control->setSelectionIndicatorLayer(stripe);
    draw(*window);
    EXPECT_EQ(control->scrollView()->layer()->sublayers().back(), stripe);
    EXPECT_FALSE(made->superlayer());
    window->tap({200, Top + 20});
    expectRect(stripe->frame(), {160, 52, 160, 3}, "stripe under the tapped segment");
    // All 1920 stripe pixels fall inside the stripe's rectangle under segment 1, and none fall
    // outside it.
    EXPECT_EQ(stripePixels(*window, {160, Top + 52, 160, 3}), std::make_pair(160 * 2 * 3 * 2, 0));

    // Replaced after the drawing: the drawn stripe stays where it was, the new one is not added.
    auto later = CALayer::create();
    // After the drawing, the replacement is ignored: the drawn stripe neither moves nor gives way,
    // though the index still changes.
    control->setSelectionIndicatorLayer(later);
    window->tap({20, Top + 20});
    EXPECT_EQ(indices, (std::vector<int>{1, 0}));
    EXPECT_FALSE(later->superlayer());
    expectRect(stripe->frame(), {160, 52, 160, 3}, "drawn stripe");
}

TEST_F(RKSegmentedControlTest, AScrollViewSetInPlaceIsSizedAndDrawnIntoButNotAddedByTheControl) {
    auto control = makeControl();
    auto made = control->scrollView();
    auto given = RKSegmentedScrollView::create();
    // The given scroll view is sized and drawn into but never added as a subview, so the original
    // stays the only subview.
    control->setScrollView(given);
    draw(*window);
    expectFrame(*given, {0, 0, 320, 55});
    EXPECT_EQ(textLayers(*control).size(), 2u);
    EXPECT_FALSE(given->superview());
    EXPECT_EQ(control->subviews(), std::vector<std::shared_ptr<UIView>>{made});

    // None: the next geometry update makes one and adds it, beside the one that was there.
    control->setScrollView(nullptr);
    // With no scroll view, updateRects makes one and adds it beside the earlier one.
    control->updateRects();
    ASSERT_TRUE(control->scrollView());
    EXPECT_EQ(control->subviews(), (std::vector<std::shared_ptr<UIView>>{made, control->scrollView()}));
    window->tap({200, Top + 20});
    EXPECT_EQ(indices, std::vector<int>{1});
}

TEST_F(RKSegmentedControlTest, StripeWithoutAColourHasNoFill) {
    auto control = RKSegmentedControl::create(std::vector<std::string>{"a", "b"});
    // With no colour, the stripe layer has no background, so no pixel of the stripe's colour
    // appears anywhere.
    control->setSelectionIndicatorColor(std::nullopt);
    window->addSubview(control);
    control->setFrame({0, 0, 100, 30});
    draw(*window);
    EXPECT_FALSE(control->selectionIndicatorLayer()->backgroundColor());
    EXPECT_EQ(stripePixels(*control, {0, 0, 100, 30}), std::make_pair(0, 0));
}

} // namespace
} // namespace zembu
