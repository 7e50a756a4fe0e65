#pragma once

#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIView.h"

#include <vector>

namespace zembu {

class UIButton;

enum class UIBarStyle { Default = 0, Black = 1, BlackTranslucent = 2 };

// A bar of items, left to right: buttons as wide as their titles, flexible spaces sharing what is
// left. Titles take the item's tint, else the bar's.
class UIToolbar : public UIView {
public:
    static std::shared_ptr<UIToolbar> create(const CGRect& frame = {});
    std::string className() const override { return "UIToolbar"; }

    const std::vector<std::shared_ptr<UIBarButtonItem>>& items() const { return m_items; }
    void setItems(std::vector<std::shared_ptr<UIBarButtonItem>> items);
    UIBarStyle barStyle() const { return m_barStyle; }
    void setBarStyle(UIBarStyle style);

    void layoutSubviews() override;
    CGSize intrinsicContentSize() const override { return {UIViewNoIntrinsicMetric, 44}; }

protected:
    explicit UIToolbar(const CGRect& frame);

private:
    void rebuild();

    std::vector<std::shared_ptr<UIBarButtonItem>> m_items;
    std::vector<std::shared_ptr<UIButton>> m_buttons; // one per item; null for spaces
    UIBarStyle m_barStyle = UIBarStyle::Default;
};

} // namespace zembu
