#pragma once

#include "platform/uikit/UIView.h"

#include <memory>

namespace zembu {

class UIScrollView;
class UIScrollViewPanRecognizer;

// Told of the scroll view's movements; every call comes on the main thread, from inside the
// scroll view's own call, after the offset has changed.
class UIScrollViewDelegate {
public:
    // The content offset changed, by a drag or by `setContentOffset`.
    virtual void scrollViewDidScroll(UIScrollView& scrollView) {}
    // A finger started to move the content.
    virtual void scrollViewWillBeginDragging(UIScrollView& scrollView) {}
    // The content came to rest after a drag: on its page when paging, else inside the content.
    virtual void scrollViewDidEndDecelerating(UIScrollView& scrollView) {}

protected:
    ~UIScrollViewDelegate() = default;
};

// A view whose bounds origin is the content offset: the subviews are the content, the view a
// window onto it. The content inset is room around the content: the offset runs from -inset
// (the content's top-left corner then sits the inset away from the view's) to where the
// content's far edges, plus the inset, meet the view's far edges. The offset is kept inside that range whenever the content
// size, the inset or the view's size changes (not while a finger drags it); programs may still
// set any offset with `setContentOffset`.
//
// A finger moves it by dragging (a pan recogniser on the view takes touches that move more than
// 10 points from any subview, whose touch is then cancelled) along an axis where the content is
// larger than the view, or where the view always bounces. A drag keeps the offset inside the
// range (with `bounces`, the content gives half a point per point past an edge while the finger
// is down, and springs back when it lifts), and ends on a page when `pagingEnabled`: the next
// page in the swipe's direction when the swipe was quick or passed half a page, never more than
// one page per swipe. Nothing is animated: the offset at the end of a drag is set at once and the
// delegate hears `scrollViewDidEndDecelerating` right away, unless the finger was lifted at rest
// where the content may stay (then nothing decelerates).
class UIScrollView : public UIView {
public:
    static std::shared_ptr<UIScrollView> create(const CGRect& frame = {});
    std::string className() const override { return "UIScrollView"; }

    CGPoint contentOffset() const { return bounds().origin; }
    // Animated or not, the offset takes its final value at once: a headless screen shows no
    // frames in between.
    void setContentOffset(CGPoint offset, bool animated = false);
    CGSize contentSize() const { return m_contentSize; }
    void setContentSize(CGSize size);
    const UIEdgeInsets& contentInset() const { return m_contentInset; }
    void setContentInset(const UIEdgeInsets& insets);

    std::shared_ptr<UIScrollViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UIScrollViewDelegate> delegate) { m_delegate = std::move(delegate); }

    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool enabled) { m_pagingEnabled = enabled; }
    // When off, fingers do not move the content; `setContentOffset` still does.
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    // With `bounces`, a finger drags the content along this axis even when it fits in the view,
    // and it springs back.
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool bounces) { m_alwaysBounceHorizontal = bounces; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool bounces) { m_alwaysBounceVertical = bounces; }
    // Headless: there are no indicators to draw; the flags and insets are kept for their readers.
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontalScrollIndicator; }
    void setShowsHorizontalScrollIndicator(bool shows) { m_showsHorizontalScrollIndicator = shows; }
    bool showsVerticalScrollIndicator() const { return m_showsVerticalScrollIndicator; }
    void setShowsVerticalScrollIndicator(bool shows) { m_showsVerticalScrollIndicator = shows; }
    const UIEdgeInsets& scrollIndicatorInsets() const { return m_scrollIndicatorInsets; }
    void setScrollIndicatorInsets(const UIEdgeInsets& insets) { m_scrollIndicatorInsets = insets; }

    // A finger is moving the content.
    bool isDragging() const { return m_dragging; }

    // A drag, as the pan recogniser drives it from the window's touches; also callable directly.
    // `dragBy` takes the finger's movement since the last call; `endDragging` the finger's
    // velocity at lift-off, in points per second.
    void beginDragging();
    void dragBy(CGPoint fingerMovement);
    void endDragging(CGPoint fingerVelocity);

    void setFrame(const CGRect& frame) override;
    void setBounds(const CGRect& bounds) override;
    void layoutSubviews() override;

protected:
    explicit UIScrollView(const CGRect& frame);

private:
    friend class UIScrollViewPanRecognizer;

    // The range of offsets that show content: from -inset to the content's far edge plus the
    // inset less the bounds size, never below -inset.
    CGPoint minimumContentOffset() const;
    CGPoint maximumContentOffset() const;
    CGPoint offsetInsideContent(CGPoint offset) const;
    // Whether the content, with its inset, is larger than the view along x (y).
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    // Whether a finger may move the content along x (y) at all.
    bool canDragHorizontally() const;
    bool canDragVertically() const;
    // Where paging ends a drag along one axis.
    CGFloat pagedOffset(CGFloat offset, CGFloat startOffset, CGFloat offsetVelocity, CGFloat page, CGFloat minimum,
                        CGFloat maximum) const;
    // Brings the offset back inside the content after the range changed (not during a drag,
    // whose end does it).
    void keepOffsetInsideContent();
    // The view's size may have changed, by a frame or bounds set directly or by the layout pass.
    void boundsSizeMayHaveChanged();

    CGSize m_contentSize;
    UIEdgeInsets m_contentInset;
    UIEdgeInsets m_scrollIndicatorInsets;
    // The bounds size the offset was last kept inside the content for.
    CGSize m_limitedBoundsSize;
    std::weak_ptr<UIScrollViewDelegate> m_delegate;
    std::shared_ptr<UIScrollViewPanRecognizer> m_pan;
    bool m_pagingEnabled = false;
    bool m_scrollEnabled = true;
    bool m_bounces = true;
    bool m_alwaysBounceHorizontal = false;
    bool m_alwaysBounceVertical = false;
    bool m_showsHorizontalScrollIndicator = true;
    bool m_showsVerticalScrollIndicator = true;
    bool m_dragging = false;
    // Where the drag started, and where the finger alone would have put the offset.
    CGPoint m_dragStartOffset;
    CGPoint m_dragOffset;
};

} // namespace zembu
