/*
 * Maintains the view tree: geometry forwarded to the backing layer, subview insertion and removal
 * kept in step with the layer tree, and the hooks and window notifications each move needs.
 * Layout-affecting changes mark the view with setNeedsLayout and the tree with
 * markTreeNeedsSolving. Plain back pointers are cleared by the destructor, and first-responder
 * requests go to the containing window.
 */
#include "platform/uikit/UIView.h"

#include "platform/foundation/Logger.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <atomic>

namespace zembu {

namespace {
std::atomic<std::uint64_t> nextSerial{1};
constexpr UIColor SystemTint{0, 122.0 / 255, 1, 1};
} // namespace

std::shared_ptr<UIView> UIView::create(const CGRect& frame) { return std::shared_ptr<UIView>(new UIView(frame)); }

UIView::UIView(const CGRect& frame) : m_layer(CALayer::create()), m_serial(nextSerial++) {
    m_layer->setFrame(frame);
    // The layer calls back into this view to draw its content; the destructor unhooks it.
    m_layer->setDelegate(this);
}

UIView::~UIView() {
    m_layer->setDelegate(nullptr);
    // Subviews and recognisers may outlive this view through other owners, so their plain back
    // pointers are cleared.
    for (auto& subview : m_subviews)
        subview->m_superview = nullptr;
    for (auto& recognizer : m_gestureRecognizers)
        recognizer->m_view = nullptr;
}

std::string UIView::description() const {
    return "<" + className() + " frame=" + describe(frame()) + (isHidden() ? " hidden" : "") + ">";
}

void UIView::setFrame(const CGRect& frame) {
    CGRect old = this->frame();
    if (old == frame)
        return;
    m_layer->setFrame(frame);
    // Only a size change relayouts subviews, but even a pure move asks for the constraints to be
    // solved again.
    if (old.size != frame.size)
        setNeedsLayout();
    markTreeNeedsSolving();
}

void UIView::setBounds(const CGRect& bounds) {
    CGRect old = this->bounds();
    if (old == bounds)
        return;
    m_layer->setBounds(bounds);
    if (old.size != bounds.size) {
        setNeedsLayout();
        markTreeNeedsSolving();
    }
}

void UIView::setCenter(CGPoint center) {
    if (m_layer->position() == center)
        return;
    m_layer->setPosition(center);
    markTreeNeedsSolving();
}

void UIView::setFrameFromLayout(const CGRect& frame) {
    CGRect old = this->frame();
    if (old == frame)
        return;
    m_layer->setFrame(frame);
    // Sets the flag directly instead of calling setNeedsLayout, and does not mark the tree for
    // solving, so frames applied by layout do not request another solve.
    if (old.size != frame.size)
        m_needsLayout = true;
}

std::shared_ptr<UIView> UIView::superview() const {
    return m_superview ? std::static_pointer_cast<UIView>(m_superview->weak_from_this().lock()) : nullptr;
}

UIView* UIView::root() {
    UIView* view = this;
    while (view->m_superview)
        view = view->m_superview;
    return view;
}

std::shared_ptr<UIWindow> UIView::window() const {
    const UIView* view = this;
    while (view->m_superview)
        view = view->m_superview;
    auto* window = dynamic_cast<const UIWindow*>(view);
    return window ? std::static_pointer_cast<UIWindow>(const_cast<UIWindow*>(window)->weak_from_this().lock()) : nullptr;
}

bool UIView::isDescendantOfView(const UIView* view) const {
    for (const UIView* ancestor = this; ancestor; ancestor = ancestor->m_superview) {
        if (ancestor == view)
            return true;
    }
    return false;
}

std::shared_ptr<UIView> UIView::viewWithTag(int tag) {
    // Searches depth first, this view before its subviews; since tags default to 0, asking for 0
    // usually returns this view.
    if (m_tag == tag)
        return std::static_pointer_cast<UIView>(weak_from_this().lock());
    for (auto& subview : m_subviews) {
        if (auto found = subview->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) { insertSubview(view, m_subviews.size()); }

void UIView::insertSubview(const std::shared_ptr<UIView>& view, std::size_t index) {
    if (!view || isDescendantOfView(view.get())) {
        platformLog.error("a view cannot be added to itself or to one of its own subviews");
        return;
    }
    // The copy keeps the view alive and valid even if `view` refers to a subview list entry that
    // detaching erases.
    auto keepAlive = view;
    UIWindow* oldWindow = dynamic_cast<UIWindow*>(view->root());
    if (view->m_superview == this) {
        auto current = std::find(m_subviews.begin(), m_subviews.end(), view);
        // Detaching first shifts later subviews down by one: with [a, b, c], adding a at 3 becomes
        // 2, and after detaching [b, c] it lands last, which is how re-adding brings a view to the
        // front.
        if (std::size_t(current - m_subviews.begin()) < index)
            --index;
    }
    view->detachFromSuperview();
    index = std::min(index, m_subviews.size());
    m_subviews.insert(m_subviews.begin() + std::ptrdiff_t(index), view);
    view->m_superview = this;
    // Layer order mirrors subview order: the new layer goes just below the next subview's, or on
    // top.
    if (index + 1 < m_subviews.size())
        m_layer->insertSublayerBelow(view->m_layer, m_subviews[index + 1]->m_layer.get());
    else
        m_layer->addSublayer(view->m_layer);
    setNeedsLayout();
    markTreeNeedsSolving();
    didAddSubview(view);
    view->didMoveToSuperview();
    // The window is compared with the one recorded before the move, so a move within the same
    // window sends no didMoveToWindow.
    if (dynamic_cast<UIWindow*>(root()) != oldWindow)
        view->notifyWindowChange();
}

void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view) {
    if (view && view->m_superview == this && m_subviews.back() != view)
        addSubview(view);
}

void UIView::removeFromSuperview() {
    if (!m_superview)
        return;
    auto keepAlive = weak_from_this().lock();
    // The window is read before detaching, while the view is still in it, so any first responder
    // inside can be resigned and the subtree told it left.
    auto window = this->window();
    if (window)
        window->resignFirstResponderWithin(*this);
    detachFromSuperview();
    didMoveToSuperview();
    if (window)
        notifyWindowChange();
}

void UIView::detachFromSuperview() {
    UIView* parent = m_superview;
    if (!parent)
        return;
    auto self = std::static_pointer_cast<UIView>(weak_from_this().lock());
    // The hook runs before erasing so the subview is still in the list; the detached view becomes
    // the root of its own tree, hence its own mark.
    parent->willRemoveSubview(self);
    std::erase_if(parent->m_subviews, [this](const auto& subview) { return subview.get() == this; });
    m_superview = nullptr;
    m_layer->removeFromSuperlayer();
    parent->setNeedsLayout();
    parent->markTreeNeedsSolving();
    markTreeNeedsSolving();
}

void UIView::notifyWindowChange() {
    auto keepAlive = weak_from_this().lock();
    didMoveToWindow();
    // Iterates over a copy because didMoveToWindow may change the subviews; parents are told
    // before children.
    auto subviews = m_subviews;
    for (auto& subview : subviews)
        subview->notifyWindowChange();
}

UIColor UIView::tintColor() const {
    for (const UIView* view = this; view; view = view->m_superview) {
        if (view->m_tintColor)
            return *view->m_tintColor;
    }
    return SystemTint;
}

std::shared_ptr<UIResponder> UIView::nextResponder() const {
    if (auto controller = m_viewController.lock())
        return controller;
    return superview();
}

bool UIView::becomeFirstResponder() {
    if (!canBecomeFirstResponder())
        return false;
    auto window = this->window();
    if (!window)
        return false;
    window->makeFirstResponder(std::static_pointer_cast<UIResponder>(weak_from_this().lock()));
    return true;
}

bool UIView::resignFirstResponder() {
    if (auto window = this->window(); window && window->firstResponder().get() == this)
        window->makeFirstResponder(nullptr);
    return true;
}

bool UIView::isFirstResponder() const {
    auto window = this->window();
    return window && window->firstResponder().get() == this;
}

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    if (!recognizer)
        return;
    // A recogniser belongs to at most one view: it leaves its old owner first, and adding it again
    // to the same view is a no-op, so no duplicates.
    if (auto owner = recognizer->m_view; owner && owner != this)
        owner->removeGestureRecognizer(recognizer.get());
    if (recognizer->m_view == this)
        return;
    recognizer->m_view = this;
    m_gestureRecognizers.push_back(recognizer);
}

void UIView::removeGestureRecognizer(const UIGestureRecognizer* recognizer) {
    std::erase_if(m_gestureRecognizers, [recognizer](const auto& entry) {
        if (entry.get() != recognizer)
            return false;
        entry->m_view = nullptr;
        return true;
    });
}

} // namespace zembu
