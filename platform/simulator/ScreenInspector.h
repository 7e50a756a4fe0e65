#pragma once

#include "platform/graphics/Geometry.h"

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zembu {

class UIView;
class UIWindow;

// A text as a person sees it: what a visible view shows (`UIView::shownTexts`), where.
struct VisibleText {
    std::string text;
    CGRect rect; // the part that can be seen, in window points
    std::shared_ptr<UIView> view;
};

// Reads a window as a person looks at it. A text is visible when its view is in the window's
// tree, neither it nor an ancestor is hidden or has an alpha below 0.01, and some of its
// rectangle lies inside the window and every clipping ancestor. Each call lays the window out
// first, as the screen would be drawn.
class ScreenInspector {
public:
    // Back to front, in drawing order.
    static std::vector<VisibleText> visibleTexts(UIWindow& window);
    // The frontmost visible text that is exactly `text`.
    static std::optional<VisibleText> frontmostShowing(UIWindow& window, std::string_view text);
    // Top to bottom, then left to right.
    static std::vector<std::string> textsTopToBottom(UIWindow& window);
    // The view tree, one view a line indented by depth: class, frame in window points, "hidden"
    // when hidden, and the texts it shows, quoted.
    static void dump(UIWindow& window, std::ostream& out);
};

} // namespace zembu
