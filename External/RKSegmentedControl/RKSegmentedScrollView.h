#pragma once

#include "platform/uikit/UIScrollView.h"

namespace zembu {

// The segmented control's inner scroll view. Unless it is being dragged, it passes its touches on
// to its next responder (the control), so that a tap anywhere on the control reaches the control.
class RKSegmentedScrollView : public UIScrollView {
public:
    static std::shared_ptr<RKSegmentedScrollView> create(const CGRect& frame = {});
    std::string className() const override { return "RKSegmentedScrollView"; }

    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;

private:
    using UIScrollView::UIScrollView;
};

} // namespace zembu
