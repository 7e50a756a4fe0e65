/*
 * Inspects what a window shows. It lays the window out, then walks the view tree depth first in
 * subview order, collecting each text with the part of it that is visible in window coordinates.
 * From that list it answers which text lies frontmost or gives the texts in reading order; it can
 * also print the whole tree indented.
 */
#include "platform/simulator/ScreenInspector.h"

#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <ostream>

namespace zembu {

namespace {

// `clip` is the visible area in window coordinates. A hidden view, or one with alpha below 0.01,
// drops its whole subtree, and a text cut to nothing by the clip is skipped. A parent's texts are
// added before its subviews' texts, so later entries are ones drawn over earlier ones.
void collect(const std::shared_ptr<UIView>& view, const CGRect& clip, std::vector<VisibleText>& texts) {
    if (view->isHidden() || view->alpha() < 0.01)
        return;
    for (auto& shown : view->shownTexts()) {
        CGRect seen = view->convertRect(shown.rect, nullptr).intersection(clip);
        if (!seen.isEmpty())
            texts.push_back({std::move(shown.text), seen, view});
    }
    // A clipping view narrows the area only for its subviews; its own texts were already cut to
    // the outer area.
    CGRect inner = view->clipsToBounds() ? clip.intersection(view->convertRect(view->bounds(), nullptr)) : clip;
    for (const auto& subview : view->subviews())
        collect(subview, inner, texts);
}

// Texts on one line of output: a line break inside shows as "\n".
std::string oneLine(const std::string& text) {
    std::string line;
    for (char c : text) {
        if (c == '\n')
            line += "\\n";
        else
            line += c;
    }
    return line;
}

void dumpView(const UIView& view, int depth, std::ostream& out) {
    // Two spaces of indent per level, then the class, the frame in window coordinates, and each
    // text quoted on one line.
    out << std::string(std::size_t(depth) * 2, ' ') << view.className() << ' '
        << describe(view.convertRect(view.bounds(), nullptr)) << (view.isHidden() ? " hidden" : "");
    for (const auto& shown : view.shownTexts())
        out << " \"" << oneLine(shown.text) << '"';
    out << '\n';
    for (const auto& subview : view.subviews())
        dumpView(*subview, depth + 1, out);
}

} // namespace

std::vector<VisibleText> ScreenInspector::visibleTexts(UIWindow& window) {
    window.layoutAndDisplayIfNeeded();
    std::vector<VisibleText> texts;
    auto root = std::static_pointer_cast<UIView>(window.shared_from_this());
    collect(root, window.convertRect(window.bounds(), nullptr), texts);
    return texts;
}

std::optional<VisibleText> ScreenInspector::frontmostShowing(UIWindow& window, std::string_view text) {
    auto texts = visibleTexts(window);
    // Searches from the end of the walk, so when one text shows in several places, the one added
    // last, which is in front, is returned.
    auto found = std::find_if(texts.rbegin(), texts.rend(), [text](const auto& shown) { return shown.text == text; });
    if (found == texts.rend())
        return std::nullopt;
    return *found;
}

std::vector<std::string> ScreenInspector::textsTopToBottom(UIWindow& window) {
    auto texts = visibleTexts(window);
    // Sorts by top edge first, then by left edge. The stable sort keeps walk order for texts at
    // the same position, such as two labels both at (0, 40).
    std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) {
        return a.rect.minY() != b.rect.minY() ? a.rect.minY() < b.rect.minY() : a.rect.minX() < b.rect.minX();
    });
    std::vector<std::string> lines;
    for (const auto& shown : texts)
        lines.push_back(oneLine(shown.text));
    return lines;
}

void ScreenInspector::dump(UIWindow& window, std::ostream& out) {
    window.layoutAndDisplayIfNeeded();
    dumpView(window, 0, out);
}

} // namespace zembu
