#pragma once

#include "platform/uikit/UIGestureRecognizer.h"

#include <memory>

namespace zembu {

class UIScrollView;

// The scroll view's own recogniser: once the finger has moved more than 10 points along an axis
// the scroll view lets a finger drag, it drives the scroll view's drag (and the touched subview hears
// that its touch was cancelled). It leaves the touch to a scroll view inside its own that is
// already dragging, so the innermost scroll view that can move that way wins.
class UIScrollViewPanRecognizer : public UIGestureRecognizer {
public:
    static std::shared_ptr<UIScrollViewPanRecognizer> create();
    std::string className() const override { return "UIScrollViewPanRecognizer"; }

    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override;
    void reset() override;

private:
    UIScrollViewPanRecognizer() = default;
    std::shared_ptr<UIScrollView> scrollView() const;
    bool mayBegin(const UIScrollView& scrollView, CGPoint movement, const UITouchSet& touches) const;
    bool isDragging() const;
    // The finger's speed at the last sample, in points per second.
    CGPoint velocity() const;

    struct Sample {
        CGPoint location;
        double time = 0;
    };
    CGPoint m_start;
    Sample m_previous;
    Sample m_last;
};

} // namespace zembu
