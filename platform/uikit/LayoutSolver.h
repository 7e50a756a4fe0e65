#pragma once

namespace zembu {

class UIView;

// Solves the layout constraints of a whole tree and gives the views their frames.
//
// Each axis is a system of linear equalities over the left edge and width (top edge and height)
// of every constrained view, in the root's coordinates as if no view were scrolled, so layout
// never depends on a content offset. Equalities with one unknown left are solved one after
// another; what stays coupled is solved by Gaussian elimination. A side the constraints leave open
// takes the view's intrinsic size, else its last value (logged once: missing constraints). An
// equality that contradicts those already solved is dropped and logged once: conflicting
// constraints never stop the layout.
class LayoutSolver {
public:
    static void solve(UIView& root);
};

} // namespace zembu
