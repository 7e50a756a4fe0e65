/*
 * Keeps a process-wide list of live windows and the key window, both as weak references, so
 * neither keeps a window alive. Each window made by create is added to the list; makeKeyAndVisible
 * unhides a window, records it as key and brings its root view controller into view. Changes of
 * first responder go through makeFirstResponder into updateKeyboard, which builds, moves or
 * removes the keyboard view and the responder's accessory view at the window's bottom edge, and
 * didAddSubview then keeps both in front. Layout requests are merged into one posted pass per
 * run-loop turn, and typeText and clearText pass text to a first responder that takes keyboard
 * input.
 */
#include "platform/uikit/UIWindow.h"

#include "platform/foundation/RunLoop.h"
#include "platform/uikit/UIKeyboard.h"
#include "platform/uikit/UIScreen.h"

namespace zembu {

namespace {
// A function-local static, so it is set up on first use. It is weak, so once the key window's last
// owner lets go, keyWindow returns null and isKeyWindow is false for every window.
std::weak_ptr<UIWindow>& keyWindowStorage() {
    static std::weak_ptr<UIWindow> window;
    return window;
}

// Weak entries in creation order. Expired entries are pruned only in create and are skipped by
// allWindows, so dead entries can sit here between creations.
std::vector<std::weak_ptr<UIWindow>>& windowRegistry() {
    static std::vector<std::weak_ptr<UIWindow>> windows;
    return windows;
}
} // namespace

// Without a frame, the window covers the main screen's bounds as they are at the moment of
// creation.
std::shared_ptr<UIWindow> UIWindow::create() { return create(UIScreen::mainScreen().bounds()); }

std::shared_ptr<UIWindow> UIWindow::create(const CGRect& frame) {
    // Built with new because the constructor is protected, which make_shared cannot reach. A
    // shared_ptr owner must exist so that weak_from_this works in the later calls.
    auto window = std::shared_ptr<UIWindow>(new UIWindow(frame));
    auto& windows = windowRegistry();
    // Dropping expired entries before adding the new one keeps the registry from growing with
    // windows that were already freed.
    std::erase_if(windows, [](const auto& entry) { return entry.expired(); });
    windows.push_back(window);
    return window;
}

// Locks each weak entry and keeps only those still alive, in creation order. The result holds
// strong references, so these windows stay alive while the caller holds the vector.
std::vector<std::shared_ptr<UIWindow>> UIWindow::allWindows() {
    std::vector<std::shared_ptr<UIWindow>> windows;
    for (const auto& entry : windowRegistry()) {
        if (auto window = entry.lock())
            windows.push_back(std::move(window));
    }
    return windows;
}

UIWindow::UIWindow(const CGRect& frame) : UIView(frame) {}

// The window is unhidden and recorded as key before the root controller's appearance calls, so
// code run from those calls already sees a visible key window. Making another window key replaces
// the stored pointer, and the previous window stays visible.
void UIWindow::makeKeyAndVisible() {
    setHidden(false);
    // The cast is needed because weak_from_this yields a base-class pointer. If no shared_ptr owns
    // the window, lock yields null and the key window is cleared.
    keyWindowStorage() = std::static_pointer_cast<UIWindow>(weak_from_this().lock());
    showRootViewController();
}

// Compares addresses. A key window that was freed locks to null and so never matches a live
// window.
bool UIWindow::isKeyWindow() const { return keyWindowStorage().lock().get() == this; }

std::shared_ptr<UIWindow> UIWindow::keyWindow() { return keyWindowStorage().lock(); }

std::shared_ptr<UIView> UIWindow::keyboardView() const { return m_keyboard; }

// Many requests in one run-loop turn post only one task, because the flag stays set until that
// task runs.
void UIWindow::layoutPassRequested() {
    if (m_layoutPassScheduled)
        return;
    m_layoutPassScheduled = true;
    // The task captures only a weak pointer, so a pending pass does not keep the window alive. If
    // the window is gone when the task runs, nothing happens.
    RunLoop::main().post([weak = std::weak_ptr<NSObject>(weak_from_this())] {
        if (auto window = std::static_pointer_cast<UIWindow>(weak.lock())) {
            // The flag is cleared before the layout runs, so a request raised during this pass
            // schedules a new pass rather than being dropped.
            window->m_layoutPassScheduled = false;
            window->layoutAndDisplayIfNeeded();
        }
    });
}

// Setting the same responder again does nothing, so the keyboard is not rebuilt. Passing null
// resigns the current responder, and updateKeyboard then removes the keyboard.
void UIWindow::makeFirstResponder(const std::shared_ptr<UIResponder>& responder) {
    if (m_firstResponder.lock() == responder)
        return;
    m_firstResponder = responder;
    updateKeyboard();
}

// Only a UIView responder can lie inside a view. A first responder that is not a view, or that has
// expired, is left as it is.
void UIWindow::resignFirstResponderWithin(const UIView& view) {
    auto current = std::dynamic_pointer_cast<UIView>(m_firstResponder.lock());
    if (current && current->isDescendantOfView(&view))
        makeFirstResponder(nullptr);
}

// The accessory is looked up only when the responder takes text. Otherwise it is null, and the old
// accessory is removed below.
void UIWindow::updateKeyboard() {
    auto responder = m_firstResponder.lock();
    auto* input = dynamic_cast<UIKeyInput*>(responder.get());
    auto accessory = input ? responder->inputAccessoryView() : nullptr;
    // An accessory that is the same view as before is kept and only placed again. A different or
    // absent accessory causes the old one to be removed first.
    if (m_accessory && m_accessory != accessory) {
        m_accessory->removeFromSuperview();
        m_accessory.reset();
    }
    // With no text responder, the keyboard goes too and nothing further is laid out.
    if (!input) {
        if (m_keyboard) {
            m_keyboard->removeFromSuperview();
            m_keyboard.reset();
        }
        return;
    }
    CGRect area = bounds();
    // The keyboard is rebuilt only when it is missing, or when the responder's keyboard type or
    // appearance differs from it. Otherwise the existing view is reused and only moved.
    if (!m_keyboard || m_keyboard->type() != input->keyboardType() || m_keyboard->appearance() != input->keyboardAppearance()) {
        if (m_keyboard)
            m_keyboard->removeFromSuperview();
        // Created at the window's width. The keyboard's own height decides how much of the window
        // it covers.
        m_keyboard = UIKeyboard::create(input->keyboardType(), input->keyboardAppearance(), area.width());
    }
    CGFloat keyboardHeight = m_keyboard->frame().height();
    // Pinned to the bottom edge. For example, a 216-point keyboard in a 320 x 568 window gets the
    // frame {0, 352, 320, 216}.
    m_keyboard->setFrame({0, area.height() - keyboardHeight, area.width(), keyboardHeight});
    m_keyboard->setInput(responder);
    addSubview(m_keyboard);
    // The accessory sits directly above the keyboard. In that window a 44-point accessory over a
    // 216-point keyboard gets y = 568 - 216 - 44 = 308.
    if (accessory) {
        m_accessory = accessory;
        CGFloat height = accessory->frame().height();
        accessory->setFrame({0, area.height() - keyboardHeight - height, area.width(), height});
        addSubview(accessory);
    }
}

void UIWindow::didAddSubview(const std::shared_ptr<UIView>& subview) {
    // The keyboard and its accessory view stay in front of everything else the window shows.
    if (!m_keyboard || subview == m_keyboard || subview == m_accessory)
        return;
    // Any other new subview would otherwise cover the keyboard. The accessory is brought forward
    // last, so it is frontmost.
    bringSubviewToFront(m_keyboard);
    if (m_accessory)
        bringSubviewToFront(m_accessory);
}

// Text is routed only to a first responder that implements UIKeyInput. A responder that has
// expired or does not take text gives false, and the text is dropped.
bool UIWindow::typeText(std::string_view text) {
    auto responder = m_firstResponder.lock();
    auto* input = dynamic_cast<UIKeyInput*>(responder.get());
    if (!input)
        return false;
    input->insertText(text);
    return true;
}

// Uses the same routing as typeText: with no text-taking first responder, nothing is cleared and
// the result is false.
bool UIWindow::clearText() {
    auto responder = m_firstResponder.lock();
    auto* input = dynamic_cast<UIKeyInput*>(responder.get());
    if (!input)
        return false;
    input->clearText();
    return true;
}

} // namespace zembu
