#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/graphics/NSAttributedString.h"
#include "platform/graphics/UIImage.h"
#include "platform/uikit/UIControl.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zembu {

// One tab of a tab bar: title, image and the image shown while selected (else the image). The
// tab bar tints template images (and images of the automatic mode); images of the original mode
// keep their own colours.
class UITabBarItem : public NSObject {
public:
    // The settings every item made afterwards starts with.
    class Appearance {
    public:
        void setTitleTextAttributes(NSAttributes attributes, UIControlState state) {
            m_titleTextAttributes[state] = std::move(attributes);
        }
        void reset() { *this = {}; }

    private:
        friend class UITabBarItem;
        std::map<UIControlState, NSAttributes> m_titleTextAttributes;
    };
    static Appearance& appearance();

    static std::shared_ptr<UITabBarItem> create(std::optional<std::string> title = std::nullopt,
                                                std::shared_ptr<UIImage> image = nullptr,
                                                std::shared_ptr<UIImage> selectedImage = nullptr);
    std::string className() const override { return "UITabBarItem"; }

    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string> title);
    const std::shared_ptr<UIImage>& image() const { return m_image; }
    void setImage(std::shared_ptr<UIImage> image);
    const std::shared_ptr<UIImage>& selectedImage() const { return m_selectedImage; }
    void setSelectedImage(std::shared_ptr<UIImage> image);

    // The title's font and colour per state (normal, selected); the tab bar says how it uses them.
    void setTitleTextAttributes(NSAttributes attributes, UIControlState state);
    std::optional<NSAttributes> titleTextAttributesForState(UIControlState state) const;

    // The tab bar that shows the item hears of every change through this.
    void setChangeHandler(std::function<void()> handler) { m_changeHandler = std::move(handler); }

private:
    UITabBarItem() = default;
    void changed();

    std::optional<std::string> m_title;
    std::shared_ptr<UIImage> m_image;
    std::shared_ptr<UIImage> m_selectedImage;
    std::map<UIControlState, NSAttributes> m_titleTextAttributes;
    std::function<void()> m_changeHandler;
};

} // namespace zembu
