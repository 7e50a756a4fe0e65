/*
 * Builds and runs a modal dialog view. `show()` sizes the view to the screen, builds a centred box
 * from the owner's content view, a separator and one button per title, adds the view to the first
 * window and animates it in. Each button targets `customAlertViewTouchUpInside:` with its position
 * as its tag. That action reports the index to the delegate and the closure, then calls `close()`,
 * which fades the view out and detaches it and its subviews. `countScreenSize` sets the button
 * heights that `countDialogSize` reads, so it must run first.
 */
#include "External/RKAlertView/RKCustomAlertView.h"

#include "Utils/Log.h"
#include "platform/uikit/CAGradientLayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

namespace zembu {

namespace {

constexpr double AnimationDuration = 0.2;
// Shared by the box's border and the separator above the buttons.
constexpr UIColor BorderGrey = UIColor::colorWithWhite(198.0 / 255);

// The first of the application's windows, key or not; null when it has none.
std::shared_ptr<UIWindow> firstWindow() {
    auto windows = UIApplication::sharedApplication()->windows();
    return windows.empty() ? nullptr : windows.front();
}

} // namespace

std::shared_ptr<RKCustomAlertView> RKCustomAlertView::create() {
    return std::shared_ptr<RKCustomAlertView>(new RKCustomAlertView());
}

void RKCustomAlertView::initWithFrame(const CGRect&) { fatalUnimplementedInitializer("RKCustomAlertView", "init(frame:)"); }

void RKCustomAlertView::initWithCoder() { fatalInitCoderNotImplemented(); }

// Starts with a zero frame and then takes the main screen's bounds, so a new dialog covers the
// screen even before `show()` resizes it.
RKCustomAlertView::RKCustomAlertView() : UIView(CGRect{}), m_buttonTitles(std::vector<std::string>{"Close"}) {
    setFrame(UIScreen::mainScreen().bounds());
}

const SelectorTable& RKCustomAlertView::selectorTable() const {
    static const SelectorTable table(
        &UIView::selectorTable(),
        {{"show", SelectorTable::method(&RKCustomAlertView::show)},
         {"close", SelectorTable::method(&RKCustomAlertView::close)},
         {"customAlertViewTouchUpInside:", SelectorTable::method(&RKCustomAlertView::customAlertViewTouchUpInside)}});
    return table;
}

void RKCustomAlertView::show() {
    // A new box is built on every call, around the content view once one exists.
    m_dialogView = createContainerView();
    CGFloat scale = UIScreen::mainScreen().scale();
    // Rasterised at the screen's scale, so the cached bitmaps match the screen's pixel density
    // during the scale animation.
    for (auto* layer : {m_dialogView->layer().get(), this->layer().get()}) {
        layer->setShouldRasterize(true);
        layer->setRasterizationScale(scale);
    }
    setBackgroundColor(UIColor::clearColor());
    addSubview(m_dialogView);

    auto window = firstWindow();
    if (window)
        window->addSubview(std::static_pointer_cast<UIView>(shared_from_this()));
    log.debug("first window: " + (window ? window->description() : std::string("nil")));
    log.debug("dialogView: " + m_dialogView->description());

    // The box starts half transparent at 130% size; the animation brings it to full opacity and
    // size while the backdrop darkens to 40% black.
    auto& boxLayer = *m_dialogView->layer();
    boxLayer.setOpacity(0.5);
    boxLayer.setTransform(CATransform3DMakeScale(1.3, 1.3, 1.0));
    animateWithDuration(AnimationDuration, [&] {
        setBackgroundColor(UIColor(0, 0, 0, 0.4));
        boxLayer.setOpacity(1);
        boxLayer.setTransform(CATransform3DMakeScale(1, 1, 1));
    });
}

void RKCustomAlertView::close() {
    auto self = std::static_pointer_cast<RKCustomAlertView>(shared_from_this());
    animateWithDuration(
        AnimationDuration,
        [&] {
            setBackgroundColor(UIColor::clearColor());
            if (m_dialogView)
                m_dialogView->layer()->setOpacity(0);
        },
        // Holds the dialog until it has left the window.
        [self](bool) {
            // `auto` takes a copy of the subview list, so removing views from their superview does
            // not change the list being iterated.
            auto subviews = self->subviews();
            for (auto& subview : subviews)
                subview->removeFromSuperview();
            self->removeFromSuperview();
        });
}

void RKCustomAlertView::customAlertViewTouchUpInside(const Id& sender) {
    // Keeps this view alive while the delegate and closure run, since either may release the
    // owner's last reference before `close()` is reached.
    auto self = shared_from_this();
    auto button = std::dynamic_pointer_cast<UIView>(sender);
    // The tag set in `addButtonsToView` is the title's index; a sender that is not a view reports
    // index 0.
    int index = button ? button->tag() : 0;
    // The local copies keep the delegate and closure alive while they run, even if the callback
    // replaces them.
    if (auto delegate = m_delegate)
        delegate->customAlertViewButtonTouchUpInside(*this, index);
    if (auto block = m_onClickedButton)
        block(index);
    close();
}

std::shared_ptr<UIView> RKCustomAlertView::createContainerView() {
    if (!m_containerView)
        m_containerView = UIView::create({0, 0, 300, 150});
    // `countScreenSize` sets the button and spacer heights that `countDialogSize` adds, so it must
    // be called first. Example: the default 300 x 150 content with one title gives a 300 x 201
    // box, placed at (37.5, 233) on a 375 x 667 screen.
    CGSize screen = countScreenSize();
    CGSize box = countDialogSize();
    setFrame({0, 0, screen.width, screen.height});

    auto dialog = UIView::create(
        {(screen.width - box.width) * 0.5, (screen.height - box.height) * 0.5, box.width, box.height});
    dialog->setBackgroundColor(UIColor::whiteColor());

    // Inserted at index 0, below every subview's layer. It takes the box's corner radius so it
    // stays inside the rounded border.
    auto gradient = CAGradientLayer::create();
    gradient->setFrame(dialog->bounds());
    gradient->setColors({UIColor::colorWithWhite(218.0 / 255), UIColor::colorWithWhite(233.0 / 255),
                         UIColor::colorWithWhite(218.0 / 255)});
    gradient->setCornerRadius(CornerRadius);
    dialog->layer()->insertSublayer(gradient, 0);

    auto& layer = *dialog->layer();
    layer.setCornerRadius(CornerRadius);
    layer.setBorderColor(BorderGrey);
    layer.setBorderWidth(1);
    layer.setShadowRadius(CornerRadius + 5);
    layer.setShadowOpacity(0.1);
    // With the 7-point radius the shadow blur is 12 and its offset is (-6, -6).
    layer.setShadowOffset({-(CornerRadius + 5) / 2, -(CornerRadius + 5) / 2});
    layer.setShadowColor(UIColor::blackColor());
    layer.setShadowPath(UIBezierPath::bezierPathWithRoundedRect(dialog->bounds(), layer.cornerRadius()));

    // Sits just above the buttons: for a 201-point box, y = 201 - 50 - 1 = 150, directly below
    // 150-point content. With no titles both heights are 0 and the separator has no height.
    auto separator = UIView::create(
        {0, box.height - m_buttonHeight - m_buttonSpacerHeight, box.width, m_buttonSpacerHeight});
    separator->setBackgroundColor(BorderGrey);
    dialog->addSubview(separator);

    // The content keeps its own frame inside the box; `countDialogSize` uses only its size.
    dialog->addSubview(m_containerView);
    addButtonsToView(dialog);
    return dialog;
}

void RKCustomAlertView::addButtonsToView(const std::shared_ptr<UIView>& container) {
    // With no titles nothing is added, which also keeps the width below from dividing by zero.
    if (!hasButtons())
        return;
    const auto& titles = *m_buttonTitles;
    // The buttons share the box's width equally: two titles in a 300 x 201 box give buttons 150
    // wide and 50 high at y 151.
    CGFloat width = container->bounds().width() / CGFloat(titles.size());
    CGFloat top = container->bounds().height() - m_buttonHeight;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame({CGFloat(i) * width, top, width, m_buttonHeight});
        // The target is this dialog, whose selector table maps that name to
        // `customAlertViewTouchUpInside`.
        button->addTarget(shared_from_this(), "customAlertViewTouchUpInside:", UIControlEvents::TouchUpInside);
        button->setTag(int(i));
        button->setTitle(titles[i], UIControlState::Normal);
        button->setTitleColor(UIColor(0, 0.5, 1, 1), UIControlState::Normal);
        button->setTitleColor(UIColor(0.2, 0.2, 0.2, 0.5), UIControlState::Highlighted);
        button->titleLabel()->setFont(UIFont::boldSystemFontOfSize(14));
        button->layer()->setCornerRadius(CornerRadius);
        container->addSubview(button);
    }
}

CGSize RKCustomAlertView::countScreenSize() {
    // 50 and 1 with at least one title; 0 and 0 otherwise, which also removes the separator's
    // height.
    m_buttonHeight = hasButtons() ? DefaultButtonHeight : 0;
    m_buttonSpacerHeight = hasButtons() ? ButtonSpacerHeight : 0;
    return UIScreen::mainScreen().bounds().size;
}

CGSize RKCustomAlertView::countDialogSize() const {
    // A missing content view counts as zero size, leaving only the button row's height.
    CGRect content = m_containerView ? m_containerView->frame() : CGRect{};
    return {content.width(), content.height() + m_buttonHeight + m_buttonSpacerHeight};
}

} // namespace zembu
