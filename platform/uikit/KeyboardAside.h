#pragma once

#include <memory>
#include <vector>

namespace zembu {

class UIView;
class UIWindow;

// The keyboard and the first responder's input accessory view stay in front of everything in
// their window. A modal view over the window (an alert, the store's sheet) has them step aside,
// hidden, while it is up, so that it is the only thing there to see and tap, and brings them back
// when it goes.
class KeyboardAside {
public:
    // Hides what `window` shows of the keyboard now.
    void stepAside(UIWindow& window);
    // Shows again what was hidden, where it is still in `window`.
    void bringBack(const std::shared_ptr<UIWindow>& window);

private:
    std::vector<std::weak_ptr<UIView>> m_hidden;
};

} // namespace zembu
