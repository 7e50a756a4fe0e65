#pragma once

#include "platform/foundation/NSObject.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/UIColor.h"

#include <memory>
#include <optional>
#include <string>

namespace zembu {

class UIButton;

enum class UIBarButtonItemStyle { Plain, Done };
enum class UIBarButtonSystemItem { FlexibleSpace, FixedSpace };

// An item of a toolbar or navigation bar: a titled button that sends its action to its target
// (held weakly) with the item as argument, or a space between such buttons.
class UIBarButtonItem : public NSObject {
public:
    static std::shared_ptr<UIBarButtonItem> create(std::string title, UIBarButtonItemStyle style, const Id& target,
                                                   std::string action);
    static std::shared_ptr<UIBarButtonItem> createSystemItem(UIBarButtonSystemItem item);
    std::string className() const override { return "UIBarButtonItem"; }
    const SelectorTable& selectorTable() const override;

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    UIBarButtonItemStyle style() const { return m_style; }
    const std::string& action() const { return m_action; }
    Id target() const { return m_target.lock(); }
    const std::optional<UIColor>& tintColor() const { return m_tintColor; }
    void setTintColor(std::optional<UIColor> colour) { m_tintColor = colour; }
    // Spaces: a flexible space takes a share of the free width, a fixed space `width` points.
    std::optional<UIBarButtonSystemItem> systemItem() const { return m_systemItem; }
    CGFloat width() const { return m_width; }
    void setWidth(CGFloat width) { m_width = width; }

    // A button showing the item (title in the item's tint, else `tint`; bold when done) whose tap
    // sends the item's action. Bars lay these out.
    std::shared_ptr<UIButton> makeButton(const UIColor& tint);
    void sendAction();

private:
    UIBarButtonItem() = default;
    void buttonTapped() { sendAction(); }

    std::string m_title;
    UIBarButtonItemStyle m_style = UIBarButtonItemStyle::Plain;
    std::weak_ptr<NSObject> m_target;
    std::string m_action;
    std::optional<UIColor> m_tintColor;
    std::optional<UIBarButtonSystemItem> m_systemItem;
    CGFloat m_width = 0;
};

} // namespace zembu
