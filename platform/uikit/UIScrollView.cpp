/*
 * Keeps the scroll view's offset in its bounds origin and clamps it to the range the content size
 * and inset allow. A drag is three calls in order: beginDragging, any number of dragBy, then
 * endDragging. Changes to the content size, inset or view size clamp the offset again, except
 * during a drag. endDragging clamps or pages the offset itself and tells the delegate at once,
 * since nothing animates.
 */
#include "platform/uikit/UIScrollView.h"

#include "platform/uikit/UIScrollViewPanRecognizer.h"

#include <algorithm>
#include <cmath>

namespace zembu {

namespace {
// A swipe faster than this (points per second) turns the page even when it moved less than half.
constexpr CGFloat PageFlickVelocity = 300;
} // namespace

std::shared_ptr<UIScrollView> UIScrollView::create(const CGRect& frame) {
    return std::shared_ptr<UIScrollView>(new UIScrollView(frame));
}

// The size starts as the frame's, so the first layout only clamps again if the size has really
// changed.
UIScrollView::UIScrollView(const CGRect& frame)
    : UIView(frame), m_limitedBoundsSize(frame.size), m_pan(UIScrollViewPanRecognizer::create()) {
    // Content outside the visible part never shows: scroll views clip by default.
    setClipsToBounds(true);
    addGestureRecognizer(m_pan);
}

void UIScrollView::setContentOffset(CGPoint offset, bool) {
    // The animated flag is ignored; setBounds tells the delegate about the move.
    setBounds({offset, bounds().size});
}

void UIScrollView::setContentSize(CGSize size) {
    // An unchanged size returns early, so the offset is not clamped again.
    if (size == m_contentSize)
        return;
    m_contentSize = size;
    keepOffsetInsideContent();
}

void UIScrollView::setContentInset(const UIEdgeInsets& insets) {
    if (insets == m_contentInset)
        return;
    m_contentInset = insets;
    keepOffsetInsideContent();
}

void UIScrollView::setFrame(const CGRect& frame) {
    UIView::setFrame(frame);
    boundsSizeMayHaveChanged();
}

void UIScrollView::setBounds(const CGRect& bounds) {
    CGPoint old = this->bounds().origin;
    UIView::setBounds(bounds);
    // Only a change of origin counts as a scroll; a change of size alone does not reach the
    // delegate.
    if (this->bounds().origin != old) {
        // Subclasses show what came into view in their layout.
        setNeedsLayout();
        if (auto delegate = m_delegate.lock()) {
            // Holds the view while the delegate runs, in case the delegate drops the last other
            // reference.
            auto keepAlive = weak_from_this().lock();
            delegate->scrollViewDidScroll(*this);
        }
    }
    boundsSizeMayHaveChanged();
}

void UIScrollView::layoutSubviews() {
    UIView::layoutSubviews();
    // The layout pass sets frames of its own, without `setFrame`.
    boundsSizeMayHaveChanged();
}

void UIScrollView::boundsSizeMayHaveChanged() {
    // m_limitedBoundsSize remembers the last size that was clamped for, so repeated layout passes
    // at one size do nothing.
    if (bounds().size == m_limitedBoundsSize)
        return;
    m_limitedBoundsSize = bounds().size;
    keepOffsetInsideContent();
}

void UIScrollView::keepOffsetInsideContent() {
    // Mid-drag the offset may sit past an edge on purpose; endDragging brings it back.
    if (m_dragging)
        return;
    setContentOffset(offsetInsideContent(contentOffset()));
}

CGPoint UIScrollView::minimumContentOffset() const { return {-m_contentInset.left, -m_contentInset.top}; }

CGPoint UIScrollView::maximumContentOffset() const {
    CGPoint minimum = minimumContentOffset();
    CGSize visible = bounds().size;
    // Example: content height 1000, inset top 64, view height 667 give y from -64 to 333; content
    // height 300 gives max(-64, -367) = -64, a single allowed offset.
    return {std::max(minimum.x, m_contentSize.width + m_contentInset.right - visible.width),
            std::max(minimum.y, m_contentSize.height + m_contentInset.bottom - visible.height)};
}

CGPoint UIScrollView::offsetInsideContent(CGPoint offset) const {
    CGPoint minimum = minimumContentOffset();
    CGPoint maximum = maximumContentOffset();
    return {std::clamp(offset.x, minimum.x, maximum.x), std::clamp(offset.y, minimum.y, maximum.y)};
}

bool UIScrollView::canScrollHorizontally() const { return maximumContentOffset().x > minimumContentOffset().x; }

bool UIScrollView::canScrollVertically() const { return maximumContentOffset().y > minimumContentOffset().y; }

bool UIScrollView::canDragHorizontally() const {
    // Content that fits drags only when both bounces and the axis's always-bounce flag are on.
    return canScrollHorizontally() || (m_bounces && m_alwaysBounceHorizontal);
}

bool UIScrollView::canDragVertically() const { return canScrollVertically() || (m_bounces && m_alwaysBounceVertical); }

void UIScrollView::beginDragging() {
    if (m_dragging)
        return;
    m_dragging = true;
    // m_dragOffset collects the finger's full movement, even past the edges.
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
    if (canDragHorizontally())
        m_dragOffset.x -= fingerMovement.x;
    if (canDragVertically())
        m_dragOffset.y -= fingerMovement.y;
    CGPoint inside = offsetInsideContent(m_dragOffset);
    // With bounces, the shown offset lies halfway between the allowed and the wanted one: wanted
    // -40 with minimum 0 shows -20. Without bounces it stops at the edge.
    auto shown = [this](CGFloat wanted, CGFloat inside) { return m_bounces ? inside + (wanted - inside) / 2 : inside; };
    setContentOffset({shown(m_dragOffset.x, inside.x), shown(m_dragOffset.y, inside.y)});
}

CGFloat UIScrollView::pagedOffset(CGFloat offset, CGFloat startOffset, CGFloat offsetVelocity, CGFloat page,
                                  CGFloat minimum, CGFloat maximum) const {
    // A zero or negative page size turns paging into plain clamping.
    if (page <= 0)
        return std::clamp(offset, minimum, maximum);
    CGFloat startPage = std::round(startOffset / page);
    CGFloat target = std::abs(offsetVelocity) > PageFlickVelocity ? startPage + (offsetVelocity > 0 ? 1 : -1)
                                                                   : std::round(offset / page);
    // Example with page 375 and start 375 (page 1): a velocity of 500 aims at page 2. A slow drag
    // to 600 rounds 1.6 to page 2. A slow drag to 1200 rounds to 3, then is held to page 2. The
    // page's offset is then clamped to the range.
    target = std::clamp(target, startPage - 1, startPage + 1);
    return std::clamp(target * page, minimum, maximum);
}

void UIScrollView::endDragging(CGPoint fingerVelocity) {
    if (!m_dragging)
        return;
    m_dragging = false;
    // Holds the view until the end, because setContentOffset and the delegate call may drop other
    // references.
    auto keepAlive = weak_from_this().lock();
    CGPoint offset = contentOffset();
    CGPoint rest = offsetInsideContent(offset);
    if (m_pagingEnabled) {
        CGSize page = bounds().size;
        CGPoint minimum = minimumContentOffset();
        CGPoint maximum = maximumContentOffset();
        if (canScrollHorizontally())
            rest.x = pagedOffset(offset.x, m_dragStartOffset.x, -fingerVelocity.x, page.width, minimum.x, maximum.x);
        if (canScrollVertically())
            rest.y = pagedOffset(offset.y, m_dragStartOffset.y, -fingerVelocity.y, page.height, minimum.y, maximum.y);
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
