#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/uikit/UIBarButtonItem.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zembu {

// What a navigation bar shows for one screen: its title and its bar button items. The item
// below the top one gives the back button its text: its back bar button item's title, else its
// own title, else "Back".
class UINavigationItem : public NSObject {
public:
    static std::shared_ptr<UINavigationItem> create(std::optional<std::string> title = std::nullopt);
    std::string className() const override { return "UINavigationItem"; }

    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string> title);
    const std::shared_ptr<UIBarButtonItem>& backBarButtonItem() const { return m_backBarButtonItem; }
    void setBackBarButtonItem(std::shared_ptr<UIBarButtonItem> item);
    // A left item takes the place of the back button.
    const std::shared_ptr<UIBarButtonItem>& leftBarButtonItem() const { return m_leftBarButtonItem; }
    void setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item);
    const std::shared_ptr<UIBarButtonItem>& rightBarButtonItem() const { return m_rightBarButtonItem; }
    void setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item);

    // The text of the back button that leads back to this item.
    std::string backButtonTitle() const;

    // The bar that shows the item hears of every change through this.
    void setChangeHandler(std::function<void()> handler) { m_changeHandler = std::move(handler); }

private:
    UINavigationItem() = default;
    void changed();

    std::optional<std::string> m_title;
    std::shared_ptr<UIBarButtonItem> m_backBarButtonItem;
    std::shared_ptr<UIBarButtonItem> m_leftBarButtonItem;
    std::shared_ptr<UIBarButtonItem> m_rightBarButtonItem;
    std::function<void()> m_changeHandler;
};

} // namespace zembu
