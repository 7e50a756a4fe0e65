#pragma once

#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UINavigationItem.h"
#include "platform/uikit/UIView.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zembu {

class UIButton;
class UIImageView;
class UILabel;
class UINavigationBar;

enum class UIBarMetrics { Default, Compact };

class UINavigationBarDelegate {
public:
    // The back button was tapped while `item` is on top; true lets the bar pop the item itself.
    virtual bool navigationBar_shouldPopItem(UINavigationBar& bar, UINavigationItem& item) { return true; }

protected:
    ~UINavigationBarDelegate() = default;
};

// The bar at the top of a navigation stack: a stack of navigation items, of which it shows the
// top one's title and bar button items, and a back button to the item below, whose text is that
// item's back button title. A left item takes the back button's place.
//
// The bar is 44 points high and sits right under the status bar; its background also fills the
// status bar's 20 points above it, so it reads as 64 points at the top of the screen. The
// background is the image for the default metrics when there is one, else the bar tint colour,
// else the platform's light grey. A hairline runs along the bottom unless a shadow image is set
// (an empty one shows nothing).
class UINavigationBar : public UIView {
public:
    static constexpr CGFloat Height = 44;

    // The settings every bar made afterwards starts with.
    class Appearance {
    public:
        void setBarTintColor(UIColor colour) { m_barTintColor = colour; }
        void setTintColor(UIColor colour) { m_tintColor = colour; }
        void setShadowImage(std::shared_ptr<UIImage> image) { m_shadowImage = std::move(image); }
        void setTitleTextAttributes(NSAttributes attributes) { m_titleTextAttributes = std::move(attributes); }
        void reset() { *this = {}; }

    private:
        friend class UINavigationBar;
        std::optional<UIColor> m_barTintColor;
        std::optional<UIColor> m_tintColor;
        std::shared_ptr<UIImage> m_shadowImage;
        std::optional<NSAttributes> m_titleTextAttributes;
    };
    static Appearance& appearance();

    static std::shared_ptr<UINavigationBar> create(const CGRect& frame = {});
    std::string className() const override { return "UINavigationBar"; }
    const SelectorTable& selectorTable() const override;

    const std::vector<std::shared_ptr<UINavigationItem>>& items() const { return m_items; }
    std::shared_ptr<UINavigationItem> topItem() const;
    std::shared_ptr<UINavigationItem> backItem() const;
    void setItems(std::vector<std::shared_ptr<UINavigationItem>> items, bool animated);
    void pushNavigationItem(std::shared_ptr<UINavigationItem> item, bool animated);
    std::shared_ptr<UINavigationItem> popNavigationItemAnimated(bool animated);

    const std::optional<UIColor>& barTintColor() const { return m_barTintColor; }
    void setBarTintColor(std::optional<UIColor> colour);
    std::shared_ptr<UIImage> backgroundImageForBarMetrics(UIBarMetrics metrics) const;
    void setBackgroundImage(std::shared_ptr<UIImage> image, UIBarMetrics metrics);
    const std::shared_ptr<UIImage>& shadowImage() const { return m_shadowImage; }
    void setShadowImage(std::shared_ptr<UIImage> image);
    // The title's font and colour; absent ones are the bold system font of 17 points and black.
    const NSAttributes& titleTextAttributes() const { return m_titleTextAttributes; }
    void setTitleTextAttributes(NSAttributes attributes);
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool translucent);

    std::shared_ptr<UINavigationBarDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UINavigationBarDelegate> delegate) { m_delegate = std::move(delegate); }

    // What the bar shows now: the title, the back button (null when it shows none), the
    // buttons of the top item's left and right items (null when none).
    const std::shared_ptr<UILabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<UIButton>& backButton() const { return m_backButton; }
    const std::shared_ptr<UIButton>& leftButton() const { return m_leftButton; }
    const std::shared_ptr<UIButton>& rightButton() const { return m_rightButton; }

    void layoutSubviews() override;
    CGSize intrinsicContentSize() const override { return {UIViewNoIntrinsicMetric, Height}; }

protected:
    explicit UINavigationBar(const CGRect& frame);

private:
    void itemsChanged();
    void rebuildItems();
    void updateBackground();
    void backButtonTapped();
    void observe(const std::shared_ptr<UINavigationItem>& item);

    std::vector<std::shared_ptr<UINavigationItem>> m_items;
    std::optional<UIColor> m_barTintColor;
    std::map<UIBarMetrics, std::shared_ptr<UIImage>> m_backgroundImages;
    std::shared_ptr<UIImage> m_shadowImage;
    NSAttributes m_titleTextAttributes;
    bool m_translucent = true;
    std::weak_ptr<UINavigationBarDelegate> m_delegate;

    std::shared_ptr<UIImageView> m_backgroundView;
    std::shared_ptr<UIImageView> m_shadowView;
    std::shared_ptr<UILabel> m_titleLabel;
    std::shared_ptr<UIButton> m_backButton;
    std::shared_ptr<UIButton> m_leftButton;
    std::shared_ptr<UIButton> m_rightButton;
    bool m_needsRebuild = true;
};

} // namespace zembu
