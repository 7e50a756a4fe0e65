#include "platform/uikit/UIScrollView.h"

#include "platform/uikit/UIScrollViewPanRecognizer.h"

#include <algorithm>
#include <cmath>

namespace zembu {

namespace {
// A swipe faster than this (points per second) turns the page even when it moved less than half.
constexpr CGFloat PageFlickVelocity = 300;

CGFloat clamp(CGFloat value, CGFloat maximum) { return std::clamp(value, CGFloat(0), maximum); }
} // namespace

std::shared_ptr<UIScrollView> UIScrollView::create(const CGRect& frame) {
    return std::shared_ptr<UIScrollView>(new UIScrollView(frame));
}

UIScrollView::UIScrollView(const CGRect& frame) : UIView(frame), m_pan(UIScrollViewPanRecognizer::create()) {
    // Content outside the visible part never shows: scroll views clip by default.
    setClipsToBounds(true);
    addGestureRecognizer(m_pan);
}

void UIScrollView::setContentOffset(CGPoint offset, bool) {
    setBounds({offset, bounds().size});
}

void UIScrollView::setBounds(const CGRect& bounds) {
    CGPoint old = this->bounds().origin;
    UIView::setBounds(bounds);
    if (bounds.origin == old)
        return;
    // Subclasses show what came into view in their layout.
    setNeedsLayout();
    if (auto delegate = m_delegate.lock()) {
        auto keepAlive = weak_from_this().lock();
        delegate->scrollViewDidScroll(*this);
    }
}

CGPoint UIScrollView::maximumContentOffset() const {
    CGSize visible = bounds().size;
    return {std::max(CGFloat(0), m_contentSize.width - visible.width),
            std::max(CGFloat(0), m_contentSize.height - visible.height)};
}

bool UIScrollView::canScrollHorizontally() const { return m_contentSize.width > bounds().width(); }

bool UIScrollView::canScrollVertically() const { return m_contentSize.height > bounds().height(); }

void UIScrollView::beginDragging() {
    if (m_dragging)
        return;
    m_dragging = true;
    m_dragStartOffset = m_dragOffset = contentOffset();
    if (auto delegate = m_delegate.lock()) {
        auto keepAlive = weak_from_this().lock();
        delegate->scrollViewWillBeginDragging(*this);
    }
}

void UIScrollView::dragBy(CGPoint fingerMovement) {
    if (!m_dragging)
        return;
    // The content follows the finger, so the offset moves the other way.
    if (canScrollHorizontally())
        m_dragOffset.x -= fingerMovement.x;
    if (canScrollVertically())
        m_dragOffset.y -= fingerMovement.y;
    CGPoint maximum = maximumContentOffset();
    auto shown = [this](CGFloat wanted, CGFloat maximum) {
        CGFloat inside = clamp(wanted, maximum);
        return m_bounces ? inside + (wanted - inside) / 2 : inside;
    };
    setContentOffset({shown(m_dragOffset.x, maximum.x), shown(m_dragOffset.y, maximum.y)});
}

CGFloat UIScrollView::pagedOffset(CGFloat offset, CGFloat startOffset, CGFloat offsetVelocity, CGFloat page,
                                  CGFloat maximum) const {
    if (page <= 0)
        return clamp(offset, maximum);
    CGFloat startPage = std::round(startOffset / page);
    CGFloat target = std::abs(offsetVelocity) > PageFlickVelocity ? startPage + (offsetVelocity > 0 ? 1 : -1)
                                                                   : std::round(offset / page);
    target = std::clamp(target, startPage - 1, startPage + 1);
    return clamp(target * page, maximum);
}

void UIScrollView::endDragging(CGPoint fingerVelocity) {
    if (!m_dragging)
        return;
    m_dragging = false;
    auto keepAlive = weak_from_this().lock();
    CGPoint offset = contentOffset();
    CGPoint maximum = maximumContentOffset();
    CGPoint rest{clamp(offset.x, maximum.x), clamp(offset.y, maximum.y)};
    if (m_pagingEnabled) {
        CGSize page = bounds().size;
        if (canScrollHorizontally())
            rest.x = pagedOffset(offset.x, m_dragStartOffset.x, -fingerVelocity.x, page.width, maximum.x);
        if (canScrollVertically())
            rest.y = pagedOffset(offset.y, m_dragStartOffset.y, -fingerVelocity.y, page.height, maximum.y);
    }
    // The content decelerates (to rest, to its page or back inside its edges) only if it moves.
    bool decelerates = rest != offset || fingerVelocity != CGPoint{};
    setContentOffset(rest);
    if (!decelerates)
        return;
    if (auto delegate = m_delegate.lock())
        delegate->scrollViewDidEndDecelerating(*this);
}

} // namespace zembu
