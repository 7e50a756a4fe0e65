#pragma once

#include "platform/uikit/UIView.h"

#include <functional>

namespace zembu {

// The view of a container controller (navigation, tab bar): its controller places the child's
// view and the bars in each layout pass.
class UILayoutContainerView : public UIView {
public:
    static std::shared_ptr<UILayoutContainerView> create(const CGRect& frame, std::function<void()> layout);
    std::string className() const override { return "UILayoutContainerView"; }

    void layoutSubviews() override;

private:
    UILayoutContainerView(const CGRect& frame, std::function<void()> layout)
        : UIView(frame), m_layout(std::move(layout)) {}

    std::function<void()> m_layout;
};

} // namespace zembu
