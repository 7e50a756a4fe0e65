/*
 * Checks the constraint layout engine against concrete frames. Each test builds a small view tree,
 * attaches constraints through layoutConstraints, runs a layout pass and compares frames in each
 * view's superview coordinates. Constraints refer to the superview, to a sibling's anchors, to
 * views in another branch, or to a scrolled superview's content; open sides take the intrinsic
 * size or keep the existing frame. The tests also cover re-laying out after a reference view's
 * frame changes, contradictory and incomplete constraint sets, a reference view that joins and
 * then leaves the tree, and the window laying itself out when the run loop drains.
 */
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "support/ViewFixture.h"

namespace zembu {
namespace {

using LayoutConstraintTest = testing::ViewFixture;
using testing::expectFrame;

// A purchase-form row: icon 25 x 25 at (25, 20), title from 75 to the right edge, a control 10
// below the title, a separator along the bottom; the row follows its content view's width.
TEST_F(LayoutConstraintTest, RowOfIconTitleControlAndSeparatorFollowsItsContentView) {
    auto contentView = UIView::create({0, 0, 375, 74});
    window->addSubview(contentView);
    auto icon = UIImageView::create();
    auto title = UILabel::create();
    auto field = UIView::create();
    auto separator = UIImageView::create();
    for (auto view : std::initializer_list<std::shared_ptr<UIView>>{icon, title, field, separator})
        contentView->addSubview(view);
    icon->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.left.equalTo(contentView).offset(25);
        layout.top.equalTo(contentView).offset(20);
        layout.size.equalTo(CGSize{25, 25});
    });
    title->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.left.equalTo(contentView).offset(75);
        layout.right.equalTo(contentView);
        layout.top.equalTo(contentView).offset(20);
        layout.height.equalTo(12);
    });
    field->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.left.equalTo(contentView).offset(75);
        layout.right.equalTo(contentView);
        // The control's top follows the title's bottom, 20 + 12, plus 10, which gives the y of 42
        // checked below.
        layout.top.equalTo(title->bottomAnchor()).offset(10);
        layout.height.equalTo(16);
    });
    separator->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.left.equalTo(contentView);
        layout.right.equalTo(contentView);
        layout.bottom.equalTo(contentView);
        layout.height.equalTo(1);
    });

    window->layoutIfNeeded();
    expectFrame(*icon, {25, 20, 25, 25});
    // The title's width is the content width minus its left offset: 375 - 75 = 300.
    expectFrame(*title, {75, 20, 300, 12});
    expectFrame(*field, {75, 42, 300, 16});
    // Pinning the 1-point separator to the bottom puts it at 74 - 1 = 73.
    expectFrame(*separator, {0, 73, 375, 1});

    // Resizing the content view re-runs every constraint: the title becomes 320 - 75 = 245 wide
    // and the separator moves to 140 - 1 = 139, while the icon, fixed from the left and top, stays
    // put.
    contentView->setFrame({0, 100, 320, 140});
    window->layoutIfNeeded();
    expectFrame(*icon, {25, 20, 25, 25});
    expectFrame(*title, {75, 20, 245, 12});
    expectFrame(*separator, {0, 139, 320, 1});
}

// A radio option: the image on the left edge, centred; its title 10 right of the image, centred on
// it, 20 high in a 15-high option, reaching to the option's right edge.
TEST_F(LayoutConstraintTest, LabelTenPointsRightOfAnImageAndCentredOnIt) {
    auto option = UIView::create();
    window->addSubview(option);
    auto radio = UIImageView::create();
    auto label = UILabel::create();
    option->addSubview(radio);
    option->addSubview(label);
    radio->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.size.equalTo(15);
        layout.left.equalTo(option);
        layout.centerY.equalTo(option);
    });
    label->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.height.equalTo(20);
        layout.left.equalTo(radio->rightAnchor()).offset(10);
        layout.right.equalTo(option);
        layout.centerY.equalTo(option);
    });
    option->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.width.equalTo(240);
        layout.height.equalTo(15);
        layout.left.equalTo(window).offset(75);
        // 10 + 25 * 2 gives 60, the y checked below.
        layout.top.equalTo(window).offset(10 + 25 * 2);
    });

    window->layoutIfNeeded();
    expectFrame(*option, {75, 60, 240, 15});
    expectFrame(*radio, {0, 0, 15, 15});
    // The label starts at 15 + 10 = 25 and spans 240 - 25 = 215; centring a 20-high label in a
    // 15-high option puts its top at 7.5 - 10 = -2.5.
    expectFrame(*label, {25, -2.5, 215, 20});
}

TEST_F(LayoutConstraintTest, ViewCentredWithItsSuperviewsWidthMinusForty) {
    auto cell = UIView::create({0, 0, 375, 60});
    window->addSubview(cell);
    auto tile = UIView::create();
    cell->addSubview(tile);
    tile->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.center.equalTo(cell);
        layout.height.equalTo(48);
        // A negative offset on a width equality shrinks it: 375 - 40 = 335, and centring that
        // gives x = 20.
        layout.width.equalTo(cell).offset(-40);
    });
    window->layoutIfNeeded();
    // Vertically, (60 - 48) / 2 = 6.
    expectFrame(*tile, {20, 6, 335, 48});

    cell->setFrame({0, 0, 320, 90});
    window->layoutIfNeeded();
    // After the resize, the width is 320 - 40 = 280 and y is (90 - 48) / 2 = 21.
    expectFrame(*tile, {20, 21, 280, 48});
}

// A label inside one button is centred on a view of another branch of the tree.
TEST_F(LayoutConstraintTest, CentreConstraintAcrossTwoBranchesOfTheTree) {
    auto leftBranch = UIView::create({10, 100, 100, 30});
    auto rightBranch = UIView::create({200, 300, 100, 40});
    window->addSubview(leftBranch);
    window->addSubview(rightBranch);
    auto label = UIView::create();
    leftBranch->addSubview(label);
    label->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.left.equalTo(leftBranch);
        layout.right.equalTo(leftBranch);
        layout.height.equalTo(20);
        layout.centerY.equalTo(rightBranch);
    });
    window->layoutIfNeeded();
    // The right branch's centre is at y 320 in the window, 220 in the left branch.
    expectFrame(*label, {0, 210, 100, 20});

    rightBranch->setFrame({200, 400, 100, 40});
    window->layoutIfNeeded();
    // Moving the right branch down by 100 moves the label by the same amount, from 210 to 310, so
    // the cross-branch reference is read again on each pass.
    expectFrame(*label, {0, 310, 100, 20});
}

// Pages of a pager sit at multiples of its width from its content's left edge, wherever it is scrolled.
TEST_F(LayoutConstraintTest, ConstraintsToAScrolledSuperviewReferToItsContent) {
    auto pager = UIView::create({0, 119, 375, 500});
    // A bounds origin of x = 375 means the pager is scrolled by one page; constraints to it are
    // resolved in its content coordinates.
    pager->setBounds({375, 0, 375, 500});
    window->addSubview(pager);
    auto page = UIView::create();
    pager->addSubview(page);
    page->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.left.equalTo(pager).offset(375);
        layout.width.equalTo(375);
        layout.top.equalTo(pager);
        layout.height.equalTo(pager).offset(-2);
    });
    window->layoutIfNeeded();
    // The frame is in the pager's content coordinates, so x is 375, and the height is 500 - 2 =
    // 498.
    expectFrame(*page, {375, 0, 375, 498});
    EXPECT_EQ(page->convertPoint({0, 0}, nullptr).x, 0); // shown at the window's left edge
}

TEST_F(LayoutConstraintTest, OpenSidesTakeTheIntrinsicSizeAndGrowWithTheText) {
    auto label = UILabel::create();
    label->setText("支付宝");
    label->setFont(UIFont::fontWithName("Avenir-Book", 14));
    window->addSubview(label);
    label->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.left.equalTo(window).offset(20);
        layout.centerY.equalTo(window);
    });
    window->layoutIfNeeded();
    CGSize size = label->intrinsicContentSize();
    EXPECT_GT(size.width, 0);
    // 333.5 is the window's vertical centre (667 / 2), so the label's top is that minus half of
    // its intrinsic height.
    expectFrame(*label, {20, 333.5 - size.height / 2, size.width, size.height});

    label->setText("支付宝 and more");
    window->layoutIfNeeded();
    // New text changes the intrinsic size, and the next pass widens the frame to match.
    EXPECT_GT(label->frame().width(), size.width);
}

TEST_F(LayoutConstraintTest, ConflictingAndMissingConstraintsKeepFramesAndDoNotStopTheLayout) {
    auto boxed = UIView::create({5, 6, 70, 80});
    window->addSubview(boxed);
    boxed->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.width.equalTo(100);
        layout.width.equalTo(200); // contradicts the line above
        layout.height.equalTo(window).offset(-600);
    });
    // Nothing places it horizontally or vertically: it keeps its last position.
    window->layoutIfNeeded();
    // The expected width is 100, from the first of the two contradicting equalities; the height is
    // 667 - 600 = 67, and the origin stays at (5, 6).
    expectFrame(*boxed, {5, 6, 100, 67});

    // A second pass with the same constraints changes nothing and settles.
    window->layoutIfNeeded();
    expectFrame(*boxed, {5, 6, 100, 67});
}

TEST_F(LayoutConstraintTest, ConstraintToAViewOutsideTheTreeWaitsUntilItJoins) {
    auto anchor = UIView::create({50, 50, 10, 10});
    auto follower = UIView::create({0, 0, 10, 10});
    window->addSubview(follower);
    follower->layoutConstraints([&](LayoutConstraintBuilder& layout) {
        layout.left.equalTo(anchor->rightAnchor());
        layout.top.equalTo(anchor);
        layout.size.equalTo(10);
    });
    window->layoutIfNeeded();
    // While the anchor view is outside the window's tree, the follower keeps its own frame.
    expectFrame(*follower, {0, 0, 10, 10});

    window->addSubview(anchor);
    window->layoutIfNeeded();
    // Once the anchor joins, left = 50 + 10 = 60 and top = 50.
    expectFrame(*follower, {60, 50, 10, 10});

    anchor.reset(); // still held by the window
    // back() is the anchor, the window's last added subview; after it leaves, the follower stays
    // where the last successful pass put it.
    window->subviews().back()->removeFromSuperview();
    window->layoutIfNeeded();
    expectFrame(*follower, {60, 50, 10, 10});
}

TEST_F(LayoutConstraintTest, TheWindowLaysOutAtTheEndOfTheRunLoopTurn) {
    auto child = UIView::create();
    window->addSubview(child);
    child->layoutConstraints(
        [&](LayoutConstraintBuilder& layout) { layout.edges.equalTo(window).inset(10); });
    // There is no explicit layoutIfNeeded here: draining the loop must trigger the window's own
    // pass, giving 375 - 20 = 355 and 667 - 20 = 647.
    loop().drain();
    expectFrame(*child, {10, 10, 355, 647});
}

} // namespace
} // namespace zembu
