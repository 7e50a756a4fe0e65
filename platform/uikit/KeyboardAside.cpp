/*
 * Hides the keyboard view and the first responder's accessory view, and remembers weakly which
 * ones it hid so that only those are shown again.
 */
#include "platform/uikit/KeyboardAside.h"

#include "platform/uikit/UIWindow.h"

namespace zembu {

void KeyboardAside::stepAside(UIWindow& window) {
    m_hidden.clear();
    auto responder = window.firstResponder();
    for (const auto& part : {window.keyboardView(), responder ? responder->inputAccessoryView() : nullptr}) {
        // Parts that are already hidden are not recorded, so bringBack leaves them hidden.
        if (part && part->window().get() == &window && !part->isHidden()) {
            part->setHidden(true);
            m_hidden.push_back(part);
        }
    }
}

void KeyboardAside::bringBack(const std::shared_ptr<UIWindow>& window) {
    for (const auto& weak : m_hidden) {
        if (auto part = weak.lock(); part && window && part->window() == window)
            part->setHidden(false);
    }
    m_hidden.clear();
}

} // namespace zembu
