#pragma once

#include "platform/graphics/UIImage.h"
#include "platform/uikit/UITabBarItem.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <optional>
#include <vector>

namespace zembu {

class UIControl;
class UIImageView;
class UITabBar;

class UITabBarDelegate {
public:
    // The user tapped `item`; the bar has selected it already.
    virtual void tabBar_didSelectItem(UITabBar& tabBar, UITabBarItem& item) {}

protected:
    ~UITabBarDelegate() = default;
};

// The bar of tabs at the bottom of the screen, 49 points high: the items side by side in equal
// slots, each its image over its title.
//
// - Titles: the item's text attributes; the system font of 10 points, grey when not selected and
//   in the bar's tint colour when selected, where the item sets no font or colour.
// - Images: the selected image (else the image) while selected. Images of the original rendering
//   mode keep their own colours; the others are tinted like the title.
// - Look: the background image stretched over the bar, else the bar tint colour, else the
//   platform's light grey; the selection indicator image behind the selected item, at its own
//   size, centred in the item's slot; a hairline along the top.
class UITabBar : public UIView {
public:
    static constexpr CGFloat Height = 49;

    // The settings every bar made afterwards starts with.
    class Appearance {
    public:
        void setBarTintColor(UIColor colour) { m_barTintColor = colour; }
        void setBackgroundImage(std::shared_ptr<UIImage> image) { m_backgroundImage = std::move(image); }
        void setTranslucent(bool translucent) { m_translucent = translucent; }
        void setSelectionIndicatorImage(std::shared_ptr<UIImage> image) { m_selectionIndicatorImage = std::move(image); }
        void reset() { *this = {}; }

    private:
        friend class UITabBar;
        std::optional<UIColor> m_barTintColor;
        std::shared_ptr<UIImage> m_backgroundImage;
        std::optional<bool> m_translucent;
        std::shared_ptr<UIImage> m_selectionIndicatorImage;
    };
    static Appearance& appearance();

    static std::shared_ptr<UITabBar> create(const CGRect& frame = {});
    std::string className() const override { return "UITabBar"; }
    const SelectorTable& selectorTable() const override;

    const std::vector<std::shared_ptr<UITabBarItem>>& items() const { return m_items; }
    void setItems(std::vector<std::shared_ptr<UITabBarItem>> items, bool animated);
    const std::shared_ptr<UITabBarItem>& selectedItem() const { return m_selectedItem; }
    // An item that is not one of the bar's selects nothing.
    void setSelectedItem(std::shared_ptr<UITabBarItem> item);

    const std::optional<UIColor>& barTintColor() const { return m_barTintColor; }
    void setBarTintColor(std::optional<UIColor> colour);
    const std::shared_ptr<UIImage>& backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(std::shared_ptr<UIImage> image);
    const std::shared_ptr<UIImage>& selectionIndicatorImage() const { return m_selectionIndicatorImage; }
    void setSelectionIndicatorImage(std::shared_ptr<UIImage> image);
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool translucent);

    std::shared_ptr<UITabBarDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UITabBarDelegate> delegate) { m_delegate = std::move(delegate); }

    // The views of the items, in order, as laid out at the last layout pass.
    const std::vector<std::shared_ptr<UIControl>>& itemViews() const { return m_itemViews; }
    const std::shared_ptr<UIImageView>& selectionIndicatorView() const { return m_selectionIndicatorView; }

    void layoutSubviews() override;
    CGSize intrinsicContentSize() const override { return {UIViewNoIntrinsicMetric, Height}; }

protected:
    explicit UITabBar(const CGRect& frame);

private:
    void changed();
    void rebuildItems();
    void updateBackground();
    void itemTapped(const std::shared_ptr<UIControl>& sender);

    std::vector<std::shared_ptr<UITabBarItem>> m_items;
    std::shared_ptr<UITabBarItem> m_selectedItem;
    std::optional<UIColor> m_barTintColor;
    std::shared_ptr<UIImage> m_backgroundImage;
    std::shared_ptr<UIImage> m_selectionIndicatorImage;
    bool m_translucent = true;
    std::weak_ptr<UITabBarDelegate> m_delegate;

    std::shared_ptr<UIImageView> m_backgroundView;
    std::shared_ptr<UIView> m_hairline;
    std::shared_ptr<UIImageView> m_selectionIndicatorView;
    std::vector<std::shared_ptr<UIControl>> m_itemViews;
    bool m_needsRebuild = true;
};

} // namespace zembu
