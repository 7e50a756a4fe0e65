// Layout and rendering of a screen of about 200 views at 375 x 667, scale 2: two columns of 14
// record cards (a tinted card, an accent line, a round avatar, three labels, each placed by
// constraints) under a header, on the app's background. The goal is well under a quarter of a
// 60 Hz frame (4.2 ms).

#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/ViewRenderer.h"

#include <benchmark/benchmark.h>

namespace zembu {
namespace {

// The window that is laid out and drawn, the content view that holds the header and the cards, and
// the number of views in the window's tree once the screen is built, which both benchmarks report
// as the "views" counter.
struct Screen {
    std::shared_ptr<UIWindow> window;
    std::shared_ptr<UIView> content;
    int viewCount = 0;
};

// Counts the view itself plus every descendant, depth first, so a view with no subviews gives 1.
int countViews(const UIView& view) {
    int count = 1;
    for (const auto& subview : view.subviews())
        count += countViews(*subview);
    return count;
}

// Builds the whole screen from a reset main screen, so that each benchmark starts from the same
// tree.
Screen makeScreen() {
    UIScreen::mainScreen().reset();
    Screen screen;
    screen.window = UIWindow::create();
    screen.window->setBackgroundColor(UIColor(0x29 / 255.0, 0x26 / 255.0, 0x2d / 255.0));
    auto window = screen.window;
    auto backdrop = UIImageView::create();
    backdrop->setImage(UIImage::imageNamed("background.png"));
    backdrop->setAlpha(0.7);
    window->addSubview(backdrop);
    // The backdrop is pinned to all four edges of the window, behind the content view that is
    // added after it.
    backdrop->layoutConstraints([&](LayoutConstraintBuilder& layout) { layout.edges.equalTo(window); });

    auto content = UIView::create();
    window->addSubview(content);
    content->layoutConstraints([&](LayoutConstraintBuilder& layout) { layout.edges.equalTo(window); });
    screen.content = content;
    auto header = UILabel::create();
    header->setText("记录");
    header->setTextColor(UIColor::whiteColor());
    header->setFont(UIFont::fontWithName("Avenir-Book", 18));
    content->addSubview(header);
    header->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.centerX.equalTo(content);
        layout.top.equalTo(content).offset(30);
    });

    // The view that the next row hangs from: the header for the first row, then the right card of
    // the row before.
    std::shared_ptr<UIView> above = header;
    std::shared_ptr<UIView> leftCard;
    // 28 cards, two to a row: even indices go in the left column and odd ones in the right, giving
    // 14 rows.
    for (int index = 0; index < 28; ++index) {
        bool left = index % 2 == 0;
        auto card = UIView::create();
        content->addSubview(card);
        card->layoutConstraints([&](LayoutConstraintBuilder& layout) {
            // A left card starts 20 points in from the content; a right card starts 5 points after
            // its row's left card, which the loop stored on the index before.
            if (left)
                layout.left.equalTo(content).offset(20);
            else
                layout.left.equalTo(leftCard->rightAnchor()).offset(5);
            layout.width.equalTo(content).offset(-45).multipliedBy(0.5);
            // Both cards of a row hang from the same view, since `above` changes only after the
            // right card: the first row (indices 0 and 1) sits 12 below the header and each later
            // row 6 below the row before.
            layout.top.equalTo(above->bottomAnchor()).offset(index < 2 ? 12 : 6);
            layout.height.equalTo(37);
        });
        // A white view at alpha 0.1 covering the whole card gives the card its tint.
        auto tint = UIView::create();
        tint->setBackgroundColor(UIColor::whiteColor());
        tint->setAlpha(0.1);
        card->addSubview(tint);
        tint->layoutConstraints([&](LayoutConstraintBuilder& layout) { layout.edges.equalTo(card); });
        // A strip 2 points wide along the card's left edge, as tall as the card.
        auto line = UIView::create();
        line->setBackgroundColor(UIColor(0x50 / 255.0, 0xd2 / 255.0, 0xc2 / 255.0));
        card->addSubview(line);
        line->layoutConstraints([&](LayoutConstraintBuilder& layout) {
            layout.left.equalTo(card);
            layout.top.equalTo(card);
            layout.bottom.equalTo(card);
            layout.width.equalTo(2);
        });
        // A 15 by 15 avatar with a corner radius of half its side, clipped to its bounds, so it is
        // drawn as a circle.
        auto avatar = UIImageView::create();
        avatar->setImage(UIImage::imageNamed("default_avatar.jpeg"));
        avatar->layer()->setCornerRadius(7.5);
        avatar->setClipsToBounds(true);
        card->addSubview(avatar);
        avatar->layoutConstraints([&](LayoutConstraintBuilder& layout) {
            layout.size.equalTo(15);
            layout.left.equalTo(card).offset(8);
            layout.top.equalTo(card).offset(4);
        });
        auto detail = UILabel::create();
        auto status = UILabel::create();
        auto time = UILabel::create();
        // All three labels are added to the card before any of their constraints, which refer to
        // the card, to the avatar and to each other.
        for (auto& label : {detail, status, time}) {
            label->setFont(UIFont::fontWithName("Avenir-Book", 10));
            label->setTextColor(UIColor::whiteColor());
            card->addSubview(label);
        }
        detail->setText("账号 12345 购买了 8000名片赞");
        status->setText("已完成");
        time->setText("2016年01月05日 16:30");
        time->setTextAlignment(NSTextAlignment::Right);
        detail->layoutConstraints([&](LayoutConstraintBuilder& layout) {
            // Vertically centred on the avatar: the avatar spans 4 to 19, so this 14-point label
            // spans 4.5 to 18.5 within the card.
            layout.left.equalTo(avatar->rightAnchor()).offset(5);
            layout.right.equalTo(card);
            layout.height.equalTo(14);
            layout.centerY.equalTo(avatar);
        });
        // On a card 37 high, the bottom 2 points up puts this label at 21 to 35, starting at the
        // avatar's left edge (8).
        status->layoutConstraints([&](LayoutConstraintBuilder& layout) {
            layout.left.equalTo(avatar);
            layout.width.equalTo(40);
            layout.height.equalTo(14);
            layout.bottom.equalTo(card).offset(-2);
        });
        // Spans from the status label's right edge (8 + 40 = 48) to 8 points short of the card's
        // right, and its text is right-aligned inside.
        time->layoutConstraints([&](LayoutConstraintBuilder& layout) {
            layout.left.equalTo(status->rightAnchor());
            layout.right.equalTo(card).offset(-8);
            layout.height.equalTo(14);
            layout.centerY.equalTo(status);
        });
        if (left)
            leftCard = card;
        else
            above = card;
    }
    // One full layout before counting and before any timing, so neither benchmark's first measured
    // iteration carries the initial pass; the tree built here holds 4 + 28 × 7 = 200 views.
    window->layoutIfNeeded();
    screen.viewCount = countViews(*window);
    return screen;
}

void BM_LayoutViewTree(benchmark::State& state) {
    auto screen = makeScreen();
    // Toggles between 375 and 376 points wide, so every iteration is a real size change and every
    // second one returns the window to 375; the height stays 667.
    bool wide = false;
    for (auto _ : state) {
        // A size change of the window relays out every constrained view.
        wide = !wide;
        screen.window->setFrame({0, 0, wide ? 376.0 : 375.0, 667});
        screen.window->layoutIfNeeded();
    }
    // The count from makeScreen, taken before the timed loop.
    state.counters["views"] = screen.viewCount;
}
BENCHMARK(BM_LayoutViewTree)->Unit(benchmark::kMillisecond);

// Layout happens once in makeScreen, so this measures only drawing the window at scale 2.
void BM_RenderViewTree(benchmark::State& state) {
    auto screen = makeScreen();
    for (auto _ : state)
        benchmark::DoNotOptimize(renderView(*screen.window, 2));
    state.counters["views"] = screen.viewCount;
}
BENCHMARK(BM_RenderViewTree)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace zembu
