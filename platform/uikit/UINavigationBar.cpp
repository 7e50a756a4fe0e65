/*
 * Draws a navigation bar from a stack of navigation items: the top item gives the title and bar
 * buttons, and the item beneath it, if any, a back button. Pushes, pops, setItems and an item's
 * own change handler only mark the bar for a rebuild; the next layoutSubviews recreates the title
 * and buttons and then places them. The background and hairline views are made once, and
 * updateBackground restyles them whenever the tint, images or translucency change. A new bar
 * copies its starting style from the shared appearance proxy, and the back button asks the
 * delegate before popping.
 */
#include "platform/uikit/UINavigationBar.h"

#include "platform/graphics/GraphicsContext.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

#include <algorithm>
#include <cairo.h>

namespace zembu {

namespace {

// The back button's inset from the leading edge.
constexpr CGFloat BackButtonMargin = 8;
// The inset of the left and right bar button items from their edges.
constexpr CGFloat ItemMargin = 16;
// Extra clearance kept between the title and the buttons on either side.
constexpr CGFloat TitleGap = 8;
constexpr CGFloat HairlineHeight = 0.5;
// The default background is slightly translucent; updateBackground makes it opaque for an opaque
// bar with no bar tint.
const UIColor DefaultBarColour{0.97, 0.97, 0.97, 0.92};
const UIColor HairlineColour{0, 0, 0, 0.3};

bool hasArea(const std::shared_ptr<UIImage>& image) {
    // Null images and images with zero width or height count as having no area.
    return image && image->size().width > 0 && image->size().height > 0;
}

// The back chevron, a template image in the bar's tint, with room after it for the title.
std::shared_ptr<UIImage> backIndicatorImage() {
    // The static is built only once and then shared by every bar's back button.
    static const std::shared_ptr<UIImage> image = [] {
        // A 19x21-point transparent canvas drawn at scale 3.
        UIGraphicsImageContext drawing({19, 21}, UIGraphicsOpacity::Transparent, 3);
        cairo_t* cairo = drawing.context().cairo();
        cairo_set_source_rgba(cairo, 0, 0, 0, 1);
        cairo_set_line_width(cairo, 3);
        cairo_set_line_cap(cairo, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cairo, 11, 2);
        cairo_line_to(cairo, 2.5, 10.5);
        cairo_line_to(cairo, 11, 19);
        cairo_stroke(cairo);
        auto drawn = drawing.takeImage();
        // The stroke is drawn in black and then turned into a template, so the button's tint
        // decides its colour; a failed drawing gives null.
        return drawn ? drawn->imageWithRenderingMode(UIImageRenderingMode::AlwaysTemplate) : nullptr;
    }();
    return image;
}

} // namespace

UINavigationBar::Appearance& UINavigationBar::appearance() {
    // One proxy is shared by the whole process; bars read it only in their constructor, so later
    // changes to it affect only bars created after.
    static Appearance proxy;
    return proxy;
}

std::shared_ptr<UINavigationBar> UINavigationBar::create(const CGRect& frame) {
    return std::shared_ptr<UINavigationBar>(new UINavigationBar(frame));
}

UINavigationBar::UINavigationBar(const CGRect& frame) : UIView(frame) {
    m_backgroundView = UIImageView::create();
    // The background view is added before the shadow view, and both come before any item views, so
    // the item views sit above them.
    addSubview(m_backgroundView);
    m_shadowView = UIImageView::create();
    addSubview(m_shadowView);

    const Appearance& proxy = appearance();
    m_barTintColor = proxy.m_barTintColor;
    // A proxy tint is applied only when set, so otherwise the tint comes from UIView's usual tint
    // rules.
    if (proxy.m_tintColor)
        setTintColor(proxy.m_tintColor);
    m_shadowImage = proxy.m_shadowImage;
    if (proxy.m_titleTextAttributes)
        m_titleTextAttributes = *proxy.m_titleTextAttributes;
    updateBackground();
}

const SelectorTable& UINavigationBar::selectorTable() const {
    static const SelectorTable table(&UIView::selectorTable(),
                                     {{"backButtonTapped:", SelectorTable::method(&UINavigationBar::backButtonTapped)}});
    return table;
}

std::shared_ptr<UINavigationItem> UINavigationBar::topItem() const {
    return m_items.empty() ? nullptr : m_items.back();
}

std::shared_ptr<UINavigationItem> UINavigationBar::backItem() const {
    return m_items.size() < 2 ? nullptr : m_items[m_items.size() - 2];
}

void UINavigationBar::observe(const std::shared_ptr<UINavigationItem>& item) {
    // The item holds the bar only weakly, so observing does not keep the bar alive; once the bar
    // is gone the handler does nothing.
    item->setChangeHandler([weak = std::weak_ptr<NSObject>(weak_from_this())] {
        if (auto bar = std::static_pointer_cast<UINavigationBar>(weak.lock()))
            bar->itemsChanged();
    });
}

void UINavigationBar::setItems(std::vector<std::shared_ptr<UINavigationItem>> items, bool) {
    // The old items lose their handlers so that they stop marking this bar for a rebuild.
    for (auto& item : m_items)
        item->setChangeHandler(nullptr);
    // Null entries are dropped, so every stored item is non-null. The animation flag is ignored in
    // every mutator.
    std::erase(items, nullptr);
    m_items = std::move(items);
    for (auto& item : m_items)
        observe(item);
    itemsChanged();
}

void UINavigationBar::pushNavigationItem(std::shared_ptr<UINavigationItem> item, bool) {
    // A null item is ignored.
    if (!item)
        return;
    observe(item);
    m_items.push_back(std::move(item));
    itemsChanged();
}

std::shared_ptr<UINavigationItem> UINavigationBar::popNavigationItemAnimated(bool) {
    // Popping an empty stack gives null and changes nothing.
    if (m_items.empty())
        return nullptr;
    auto popped = m_items.back();
    m_items.pop_back();
    // The popped item stops notifying this bar.
    popped->setChangeHandler(nullptr);
    itemsChanged();
    return popped;
}

void UINavigationBar::setBarTintColor(std::optional<UIColor> colour) {
    m_barTintColor = colour;
    updateBackground();
}

std::shared_ptr<UIImage> UINavigationBar::backgroundImageForBarMetrics(UIBarMetrics metrics) const {
    auto found = m_backgroundImages.find(metrics);
    return found == m_backgroundImages.end() ? nullptr : found->second;
}

void UINavigationBar::setBackgroundImage(std::shared_ptr<UIImage> image, UIBarMetrics metrics) {
    // Storing null keeps an entry whose lookup gives null, so the background falls back to the
    // colour.
    m_backgroundImages[metrics] = std::move(image);
    updateBackground();
}

void UINavigationBar::setShadowImage(std::shared_ptr<UIImage> image) {
    m_shadowImage = std::move(image);
    updateBackground();
}

void UINavigationBar::setTitleTextAttributes(NSAttributes attributes) {
    m_titleTextAttributes = std::move(attributes);
    itemsChanged();
}

void UINavigationBar::setTranslucent(bool translucent) {
    m_translucent = translucent;
    updateBackground();
    // The container lays its screens out under translucent bars only.
    if (auto container = superview())
        container->setNeedsLayout();
}

void UINavigationBar::updateBackground() {
    // Phones here are portrait only, so the default metrics' image is the one shown.
    auto image = backgroundImageForBarMetrics(UIBarMetrics::Default);
    // An image without area counts as no image, so the colour is used instead.
    if (hasArea(image)) {
        m_backgroundView->setImage(image);
        m_backgroundView->setBackgroundColor(std::nullopt);
    } else {
        m_backgroundView->setImage(nullptr);
        UIColor colour = m_barTintColor.value_or(DefaultBarColour);
        // Only an opaque bar with no bar tint goes fully opaque; an explicit bar tint keeps its
        // own alpha, whether or not the bar is translucent.
        if (!m_translucent && !m_barTintColor)
            colour = colour.colorWithAlphaComponent(1);
        m_backgroundView->setBackgroundColor(colour);
    }
    if (m_shadowImage) {
        m_shadowView->setImage(m_shadowImage);
        m_shadowView->setBackgroundColor(std::nullopt);
        // A custom shadow image with no area hides the hairline altogether.
        m_shadowView->setHidden(!hasArea(m_shadowImage));
    } else {
        m_shadowView->setImage(nullptr);
        // With no custom image, the hairline is a thin translucent line drawn as a background
        // colour.
        m_shadowView->setBackgroundColor(HairlineColour);
        m_shadowView->setHidden(false);
    }
    setNeedsLayout();
}

void UINavigationBar::itemsChanged() {
    // A rebuild is only recorded here, so several changes before the next layout cost a single
    // rebuild.
    m_needsRebuild = true;
    setNeedsLayout();
}

void UINavigationBar::rebuildItems() {
    m_needsRebuild = false;
    // Each view is removed from the bar and released, so nothing from the previous top item
    // remains.
    auto drop = [](auto& view) {
        if (view)
            view->removeFromSuperview();
        view.reset();
    };
    drop(m_titleLabel);
    drop(m_backButton);
    drop(m_leftButton);
    drop(m_rightButton);
    auto top = topItem();
    // With no items the bar shows only its background and hairline.
    if (!top)
        return;

    m_titleLabel = UILabel::create();
    m_titleLabel->setText(top->title().value_or(""));
    // The title text attributes apply here only, and fall back to 17-point bold black.
    m_titleLabel->setFont(m_titleTextAttributes.font.value_or(UIFont::boldSystemFontOfSize(17)));
    m_titleLabel->setTextColor(m_titleTextAttributes.foregroundColor.value_or(UIColor::blackColor()));
    m_titleLabel->setTextAlignment(NSTextAlignment::Center);
    addSubview(m_titleLabel);

    UIColor tint = tintColor();
    // A left bar button item replaces the back button; the back button appears only when there is
    // an item beneath the top one.
    if (top->leftBarButtonItem()) {
        m_leftButton = top->leftBarButtonItem()->makeButton(tint);
        addSubview(m_leftButton);
    } else if (auto back = backItem()) {
        m_backButton = UIButton::buttonWithType(UIButtonType::Custom);
        m_backButton->setTitle(back->backButtonTitle());
        m_backButton->setTitleColor(tint);
        // The highlighted title keeps 30% of the tint's alpha: a tint with alpha 1 becomes 0.3.
        m_backButton->setTitleColor(tint.colorWithAlphaComponent(tint.alpha() * 0.3), UIControlState::Highlighted);
        m_backButton->titleLabel()->setFont(UIFont::systemFontOfSize(17));
        m_backButton->setImage(backIndicatorImage());
        // The target-action reaches backButtonTapped through the selector table registered above.
        m_backButton->addTarget(shared_from_this(), "backButtonTapped:", UIControlEvents::TouchUpInside);
        addSubview(m_backButton);
    }
    if (top->rightBarButtonItem()) {
        m_rightButton = top->rightBarButtonItem()->makeButton(tint);
        addSubview(m_rightButton);
    }
}

void UINavigationBar::layoutSubviews() {
    if (m_needsRebuild)
        rebuildItems();
    CGRect area = bounds();
    // The background reaches up over the status bar to the top of the screen.
    CGFloat above = std::max(0.0, frame().minY());
    m_backgroundView->setFrame({area.minX(), area.minY() - above, area.width(), area.height() + above});
    CGFloat shadowHeight = m_shadowImage ? m_shadowImage->size().height : HairlineHeight;
    // The shadow hangs just below the bar's bottom edge, as tall as its image or 0.5 points for
    // the hairline.
    m_shadowView->setFrame({area.minX(), area.maxY(), area.width(), shadowHeight});

    CGFloat leftEdge = area.minX();
    // Only one of the back button and the left button exists after a rebuild; each gets its own
    // inset.
    if (auto& left = m_backButton ? m_backButton : m_leftButton) {
        CGFloat margin = m_backButton ? BackButtonMargin : ItemMargin;
        CGFloat width = left->intrinsicContentSize().width;
        left->setFrame({area.minX() + margin, area.minY(), width, area.height()});
        leftEdge = left->frame().maxX();
    }
    CGFloat rightEdge = area.maxX();
    if (m_rightButton) {
        CGFloat width = m_rightButton->intrinsicContentSize().width;
        m_rightButton->setFrame({area.maxX() - ItemMargin - width, area.minY(), width, area.height()});
        rightEdge = m_rightButton->frame().minX();
    }
    if (m_titleLabel) {
        // Centred on the bar, narrowed to stay clear of the buttons on both sides.
        CGFloat reserved = std::max(leftEdge - area.minX(), area.maxX() - rightEdge) + TitleGap;
        // Continuing that case, the room is 375 - 176 = 199, and the title is cut to at most 199
        // wide, centred at 187.5.
        CGFloat room = std::max(0.0, area.width() - 2 * reserved);
        CGFloat width = std::min(m_titleLabel->intrinsicContentSize().width, room);
        m_titleLabel->setFrame({area.midX() - width / 2, area.minY(), width, area.height()});
    }
}

void UINavigationBar::backButtonTapped() {
    // The strong reference keeps the bar alive while the delegate runs and the pop happens.
    auto keepAlive = shared_from_this();
    auto top = topItem();
    // Popping needs an item to go back to, so a stack of fewer than two items is left alone.
    if (!top || m_items.size() < 2)
        return;
    auto delegate = m_delegate.lock();
    // With no delegate the item pops; a delegate can stop it by returning false.
    if (!delegate || delegate->navigationBar_shouldPopItem(*this, *top))
        popNavigationItemAnimated(true);
}

} // namespace zembu
