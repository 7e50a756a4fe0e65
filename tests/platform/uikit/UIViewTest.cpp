/*
 * Checks the UIView tree: subview order as drawing order, moving a view between parents, weak
 * superview links, the responder chain through a view controller, tag lookup and point and rect
 * conversion between branches. Each test builds views on the shared fixture, which supplies the
 * window and renderView. Drawing order is judged by rendering at scale 1 and reading the colour at
 * the centre pixel.
 */
#include "platform/uikit/ViewRenderer.h"
#include "support/ViewFixture.h"

namespace zembu {
namespace {

using UIViewTest = testing::ViewFixture;

TEST_F(UIViewTest, SubviewOrderIsDrawingOrderAndMovingAViewKeepsOneParent) {
    auto root = UIView::create({0, 0, 10, 10});
    auto red = UIView::create({0, 0, 10, 10});
    red->setBackgroundColor(UIColor::redColor());
    auto blue = UIView::create({0, 0, 10, 10});
    blue->setBackgroundColor(UIColor::blueColor());
    root->addSubview(red);
    // Index 0 puts blue first in the subview list, so it is drawn first and red, drawn after it,
    // covers pixel (5, 5).
    root->insertSubview(blue, 0); // below red
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<UIView>>{blue, red}));
    EXPECT_TRUE(renderView(*root, 1)->cgImage()->colorAtPixel(5, 5).isApproximately(UIColor::redColor(), 0.01));

    // Bringing blue to the front moves it last in the list, so it now covers red at the same
    // pixel.
    root->bringSubviewToFront(blue);
    EXPECT_TRUE(renderView(*root, 1)->cgImage()->colorAtPixel(5, 5).isApproximately(UIColor::blueColor(), 0.01));

    auto other = UIView::create();
    // Adding blue to another view takes it out of root first, so it has one superview, and its
    // layer moves with it.
    other->addSubview(blue);
    EXPECT_EQ(root->subviews().size(), 1u);
    EXPECT_EQ(blue->superview(), other);
    EXPECT_EQ(blue->layer()->superlayer(), other->layer());

    // A view cannot become its own subview, so root keeps just red.
    root->addSubview(root); // refused, logged
    EXPECT_EQ(root->subviews().size(), 1u);
}

TEST_F(UIViewTest, SuperviewIsAWeakBackReference) {
    auto child = UIView::create();
    std::weak_ptr<UIView> parentWatch;
    {
        auto parent = UIView::create();
        parent->addSubview(child);
        parentWatch = parent;
        EXPECT_EQ(child->superview(), parent);
    }
    // The child holds no strong reference to its parent, so the parent is freed when the scope
    // ends and superview() becomes null.
    EXPECT_TRUE(parentWatch.expired());
    EXPECT_FALSE(child->superview());
}

TEST_F(UIViewTest, ResponderChainGoesThroughTheViewControllerThenTheSuperview) {
    auto controller = std::make_shared<UIResponder>();
    auto parent = UIView::create();
    auto child = UIView::create();
    parent->addSubview(child);
    window->addSubview(parent);
    // Without a view controller, a view's next responder is its superview; once one is set, the
    // controller comes next instead.
    EXPECT_EQ(child->nextResponder(), parent);
    parent->setViewController(controller);
    EXPECT_EQ(parent->nextResponder(), controller);
    EXPECT_EQ(child->window(), window);
    EXPECT_FALSE(window->nextResponder());
}

TEST_F(UIViewTest, ViewWithTagAndConversionBetweenBranches) {
    auto a = UIView::create({10, 20, 100, 100});
    auto b = UIView::create({200, 300, 50, 50});
    b->setTag(7);
    window->addSubview(a);
    window->addSubview(b);
    EXPECT_EQ(window->viewWithTag(7), b);
    EXPECT_FALSE(window->viewWithTag(8));
    // a sits at (10, 20) and b at (200, 300) in the window, so (5, 5) in a is (15, 25) in the
    // window and (15 - 200, 25 - 300) = (-185, -275) in b.
    EXPECT_EQ(a->convertPoint({5, 5}, b.get()), (CGPoint{-185, -275}));
    // A null target means window coordinates, so b's origin is added to the rect's origin.
    EXPECT_EQ(b->convertRect({0, 0, 10, 10}, nullptr), (CGRect{200, 300, 10, 10}));
    // The reverse direction: (15, 25) in a is (25, 45) in the window, and subtracting b's origin
    // gives (-175, -255).
    EXPECT_EQ(b->convertPointFromView({15, 25}, a.get()), (CGPoint{-175, -255}));
}

} // namespace
} // namespace zembu
