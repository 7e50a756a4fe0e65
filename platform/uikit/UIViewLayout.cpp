/*
 * Runs a view tree's layout pass from its root: constraint solving over the whole tree, then
 * `layoutSubviews` top-down, repeated until a round changes nothing, and then drawing.
 * `setNeedsLayout` and `markTreeNeedsSolving` only set flags and ask the root for a pass;
 * `layoutIfNeeded` and `layoutAndDisplayIfNeeded` run it. The solving and in-pass flags live on
 * the root, and the layout and display flags live on each view.
 */
#include "platform/foundation/Logger.h"
#include "platform/uikit/LayoutSolver.h"
#include "platform/uikit/UIView.h"

namespace zembu {

namespace {
// A layout that still changes after this many rounds is oscillating; it is cut off, not followed.
constexpr int MaxLayoutRounds = 16;
} // namespace

void UIView::setNeedsLayout() {
    m_needsLayout = true;
    root()->layoutPassRequested();
}

void UIView::markTreeNeedsSolving() {
    UIView* top = root();
    // Set on the root because the solver runs over the whole tree from there.
    top->m_treeNeedsSolving = true;
    top->layoutPassRequested();
}

void UIView::invalidateIntrinsicContentSize() {
    markTreeNeedsSolving();
    // The superview may place this view by its size in its own `layoutSubviews`.
    if (m_superview)
        m_superview->setNeedsLayout();
}

void UIView::layoutConstraints(const std::function<void(LayoutConstraintBuilder&)>& build) {
    LayoutConstraintBuilder builder(*this);
    build(builder);
    auto made = builder.build();
    // Appended to any earlier constraints, never replacing them.
    m_constraints.insert(m_constraints.end(), made.begin(), made.end());
    markTreeNeedsSolving();
}

void UIView::layoutIfNeeded() { root()->runLayoutPass(); }

void UIView::runLayoutPass() {
    // A `layoutSubviews` that calls `layoutIfNeeded` returns here; the outer loop picks up any new
    // flags in its next round.
    if (m_inLayoutPass)
        return;
    // Keeps the root alive in case a `layoutSubviews` drops its last owner.
    auto keepAlive = weak_from_this().lock();
    m_inLayoutPass = true;
    int round = 0;
    for (; round < MaxLayoutRounds; ++round) {
        bool changed = false;
        if (m_treeNeedsSolving) {
            m_treeNeedsSolving = false;
            LayoutSolver::solve(*this);
            changed = true;
        }
        // The order makes the top-down walk run even when solving already counts as a change.
        changed = layoutSubviewsTopDown() || changed;
        if (!changed && !m_treeNeedsSolving)
            break;
    }
    // `round` reaches the limit only when every round changed something. The solving flag is
    // cleared so the next pass starts fresh; per-view layout flags may stay set.
    if (round == MaxLayoutRounds) {
        platformLog.error("layout of " + description() + " did not settle after " + std::to_string(MaxLayoutRounds) +
                          " rounds; frames stay as they are");
        m_treeNeedsSolving = false;
    }
    m_inLayoutPass = false;
}

bool UIView::layoutSubviewsTopDown() {
    bool ran = false;
    if (m_needsLayout) {
        m_needsLayout = false;
        layoutSubviews();
        ran = true;
    }
    // A copy, because `layoutSubviews` may add or remove subviews.
    auto subviews = m_subviews;
    for (auto& subview : subviews)
        ran = subview->layoutSubviewsTopDown() || ran;
    return ran;
}

void UIView::displayIfNeeded() {
    // Empty bounds skip drawing but keep the flag, so the view draws once it has a size.
    if (m_needsDisplay && !bounds().isEmpty()) {
        m_needsDisplay = false;
        drawRect(bounds());
    }
    auto subviews = m_subviews;
    for (auto& subview : subviews)
        subview->displayIfNeeded();
}

void UIView::layoutAndDisplayIfNeeded() {
    UIView* top = root();
    auto keepAlive = top->weak_from_this().lock();
    top->runLayoutPass();
    top->displayIfNeeded();
}

} // namespace zembu
