/*
 * Draws a bar of tab buttons over a background view, with a hairline just above its top edge and a
 * selection indicator behind the selected button. A bar copies the shared Appearance settings
 * once, when it is constructed, and after that only its setters change them. Item, selection and
 * indicator changes only mark the bar through changed(). The next layoutSubviews then discards the
 * buttons, creates new ones and places them in equal slots. Background settings apply at once
 * through updateBackground. A button tap reaches itemTapped by selector name; it selects the
 * matching item and then tells the delegate.
 */
#include "platform/uikit/UITabBar.h"

#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

#include <algorithm>

namespace zembu {

namespace {

constexpr CGFloat TitleBottomMargin = 2;
constexpr CGFloat HairlineHeight = 0.5;
const UIColor DefaultBarColour{0.97, 0.97, 0.97, 0.92};
const UIColor HairlineColour{0, 0, 0, 0.3};
const UIColor UnselectedColour{0.57, 0.57, 0.57, 1};

// A zero-width or zero-height image counts as no image, so the background falls back to a colour
// and the indicator stays hidden.
bool hasArea(const std::shared_ptr<UIImage>& image) {
    return image && image->size().width > 0 && image->size().height > 0;
}

// One item of the bar: its image over its title, as the selection state wants them.
class UITabBarButton : public UIControl {
public:
    static std::shared_ptr<UITabBarButton> create(const UITabBarItem& item, bool selected, const UIColor& tint) {
        auto button = std::shared_ptr<UITabBarButton>(new UITabBarButton);
        button->configure(item, selected, tint);
        return button;
    }
    std::string className() const override { return "UITabBarButton"; }

    // The title sits full width, 2 points above the bottom. The image is centred in the space
    // above it, 2 points below that space's middle, or in the whole button when there is no title.
    // For example, height 49 and a 12-point title give titleTop 49 - 2 - 12 = 35 and an image
    // centre of 35 / 2 + 2 = 19.5 from the top.
    void layoutSubviews() override {
        CGRect area = bounds();
        CGFloat titleTop = area.maxY();
        if (!m_title->text().empty()) {
            CGSize title = m_title->intrinsicContentSize();
            titleTop = area.maxY() - TitleBottomMargin - title.height;
            m_title->setFrame({area.minX(), titleTop, area.width(), title.height});
        }
        if (auto image = m_image->image()) {
            CGSize size = image->size();
            CGFloat centreY = m_title->text().empty() ? area.midY() : area.minY() + (titleTop - area.minY()) / 2 + 2;
            m_image->setFrame({area.midX() - size.width / 2, centreY - size.height / 2, size.width, size.height});
        }
    }

private:
    UITabBarButton() : UIControl({}) {
        m_image = UIImageView::create();
        addSubview(m_image);
        m_title = UILabel::create();
        m_title->setTextAlignment(NSTextAlignment::Center);
        addSubview(m_title);
    }

    // Selected attributes apply only while selected. The font falls back from the chosen state to
    // normal and then to the 10-point system font. The colour comes from the chosen state only,
    // else the tint when selected or grey when not. Images not marked AlwaysOriginal become
    // templates, so the image view's tint recolours them.
    void configure(const UITabBarItem& item, bool selected, const UIColor& tint) {
        setSelected(selected);
        UIColor colour = selected ? tint : UnselectedColour;
        auto normal = item.titleTextAttributesForState(UIControlState::Normal).value_or(NSAttributes{});
        auto chosen = selected ? item.titleTextAttributesForState(UIControlState::Selected).value_or(NSAttributes{})
                               : normal;
        m_title->setText(item.title().value_or(""));
        m_title->setFont(chosen.font.value_or(normal.font.value_or(UIFont::systemFontOfSize(10))));
        m_title->setTextColor(chosen.foregroundColor.value_or(colour));

        // While selected, an item without a selected image shows its plain image.
        auto image = selected && item.selectedImage() ? item.selectedImage() : item.image();
        if (image && image->renderingMode() != UIImageRenderingMode::AlwaysOriginal)
            image = image->imageWithRenderingMode(UIImageRenderingMode::AlwaysTemplate);
        m_image->setImage(image);
        m_image->setTintColor(colour);
    }

    std::shared_ptr<UIImageView> m_image;
    std::shared_ptr<UILabel> m_title;
};

} // namespace

// One shared proxy; since the constructor copies from it, changes reach only bars made afterwards.
UITabBar::Appearance& UITabBar::appearance() {
    static Appearance proxy;
    return proxy;
}

std::shared_ptr<UITabBar> UITabBar::create(const CGRect& frame) {
    return std::shared_ptr<UITabBar>(new UITabBar(frame));
}

UITabBar::UITabBar(const CGRect& frame) : UIView(frame) {
    // Subviews go in background, hairline, indicator order, and rebuildItems adds the buttons
    // later, so the buttons are drawn above the indicator and the indicator above the background.
    m_backgroundView = UIImageView::create();
    addSubview(m_backgroundView);
    m_hairline = UIView::create();
    m_hairline->setBackgroundColor(HairlineColour);
    addSubview(m_hairline);
    m_selectionIndicatorView = UIImageView::create();
    addSubview(m_selectionIndicatorView);

    const Appearance& proxy = appearance();
    m_barTintColor = proxy.m_barTintColor;
    m_backgroundImage = proxy.m_backgroundImage;
    // Translucent unless the proxy explicitly says otherwise.
    m_translucent = proxy.m_translucent.value_or(true);
    m_selectionIndicatorImage = proxy.m_selectionIndicatorImage;
    updateBackground();
}

const SelectorTable& UITabBar::selectorTable() const {
    // Registering itemTapped: lets the buttons' by-name target-action reach the bar; all other
    // selectors resolve through UIView's table.
    static const SelectorTable table(&UIView::selectorTable(),
                                     {{"itemTapped:", SelectorTable::method(&UITabBar::itemTapped)}});
    return table;
}

void UITabBar::setItems(std::vector<std::shared_ptr<UITabBarItem>> items, bool) {
    // Detaching the old items first stops them from rebuilding this bar after they leave it. Null
    // items are dropped. Each handler holds the bar weakly, so an item never keeps a bar alive and
    // a destroyed bar is skipped.
    for (auto& item : m_items)
        item->setChangeHandler(nullptr);
    std::erase(items, nullptr);
    m_items = std::move(items);
    for (auto& item : m_items) {
        item->setChangeHandler([weak = std::weak_ptr<NSObject>(weak_from_this())] {
            if (auto bar = std::static_pointer_cast<UITabBar>(weak.lock()))
                bar->changed();
        });
    }
    // A selection that is not in the new list is cleared.
    if (std::find(m_items.begin(), m_items.end(), m_selectedItem) == m_items.end())
        m_selectedItem.reset();
    changed();
}

void UITabBar::setSelectedItem(std::shared_ptr<UITabBarItem> item) {
    // A null item clears the selection; an item not in the bar is ignored and the current
    // selection stays.
    if (item && std::find(m_items.begin(), m_items.end(), item) == m_items.end())
        return;
    m_selectedItem = std::move(item);
    changed();
}

void UITabBar::setBarTintColor(std::optional<UIColor> colour) {
    m_barTintColor = colour;
    updateBackground();
}

void UITabBar::setBackgroundImage(std::shared_ptr<UIImage> image) {
    m_backgroundImage = std::move(image);
    updateBackground();
}

void UITabBar::setSelectionIndicatorImage(std::shared_ptr<UIImage> image) {
    m_selectionIndicatorImage = std::move(image);
    changed();
}

void UITabBar::setTranslucent(bool translucent) {
    m_translucent = translucent;
    updateBackground();
    // The container lays its screens out under translucent bars only.
    if (auto container = superview())
        container->setNeedsLayout();
}

// A background image with area wins and clears the colour. Otherwise the tint is used, or else the
// default colour. Only the default colour is forced opaque on an opaque bar; an explicit tint
// keeps its alpha. For example, 0.92 becomes 1 when translucent is false and no tint is set.
void UITabBar::updateBackground() {
    if (hasArea(m_backgroundImage)) {
        m_backgroundView->setImage(m_backgroundImage);
        m_backgroundView->setBackgroundColor(std::nullopt);
    } else {
        m_backgroundView->setImage(nullptr);
        UIColor colour = m_barTintColor.value_or(DefaultBarColour);
        if (!m_translucent && !m_barTintColor)
            colour = colour.colorWithAlphaComponent(1);
        m_backgroundView->setBackgroundColor(colour);
    }
}

// Defers the work, so several changes in a row cost one rebuild at the next layout pass.
void UITabBar::changed() {
    m_needsRebuild = true;
    setNeedsLayout();
}

// Buttons are recreated with the current tint and selection rather than updated. m_itemViews stays
// index-aligned with m_items, which layoutSubviews and itemTapped both rely on.
void UITabBar::rebuildItems() {
    m_needsRebuild = false;
    for (auto& view : m_itemViews)
        view->removeFromSuperview();
    m_itemViews.clear();
    UIColor tint = tintColor();
    for (auto& item : m_items) {
        auto button = UITabBarButton::create(*item, item == m_selectedItem, tint);
        button->addTarget(shared_from_this(), "itemTapped:", UIControlEvents::TouchUpInside);
        addSubview(button);
        m_itemViews.push_back(button);
    }
    m_selectionIndicatorView->setImage(m_selectionIndicatorImage);
}

void UITabBar::layoutSubviews() {
    if (m_needsRebuild)
        rebuildItems();
    CGRect area = bounds();
    m_backgroundView->setFrame(area);
    // The hairline lies outside the bounds, in the 0.5 points just above the top edge.
    m_hairline->setFrame({area.minX(), area.minY() - HairlineHeight, area.width(), HairlineHeight});

    // Slots are equal in width. For example, 375 points and 5 items give 75 each; with no items
    // the width is 0 and the loop does nothing.
    CGFloat slot = m_itemViews.empty() ? 0 : area.width() / CGFloat(m_itemViews.size());
    std::optional<CGRect> selectedSlot;
    for (std::size_t index = 0; index < m_itemViews.size(); ++index) {
        CGRect frame{area.minX() + slot * CGFloat(index), area.minY(), slot, area.height()};
        m_itemViews[index]->setFrame(frame);
        if (m_items[index] == m_selectedItem)
            selectedSlot = frame;
    }
    // The indicator shows only when some item is selected and the image has area. It is drawn at
    // the image's own size, at the top of the bar, centred on the selected slot.
    bool showsIndicator = selectedSlot && hasArea(m_selectionIndicatorImage);
    m_selectionIndicatorView->setHidden(!showsIndicator);
    if (showsIndicator) {
        CGSize size = m_selectionIndicatorImage->size();
        m_selectionIndicatorView->setFrame({selectedSlot->midX() - size.width / 2, area.minY(), size.width, size.height});
    }
}

void UITabBar::itemTapped(const std::shared_ptr<UIControl>& sender) {
    // Holds the bar until the method returns, even if the delegate drops its last owner. Senders
    // that are not current buttons are ignored. The bar selects first, so the delegate already
    // sees the new selection.
    auto keepAlive = shared_from_this();
    auto found = std::find(m_itemViews.begin(), m_itemViews.end(), sender);
    if (found == m_itemViews.end())
        return;
    auto item = m_items[std::size_t(found - m_itemViews.begin())];
    setSelectedItem(item);
    if (auto delegate = m_delegate.lock())
        delegate->tabBar_didSelectItem(*this, *item);
}

} // namespace zembu
