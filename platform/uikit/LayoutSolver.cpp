/*
 * Computes frames for a view tree from its layout constraints by solving one linear system per
 * axis. LayoutSolver::solve flattens the tree in pre-order into Nodes with root-relative origins
 * and turns each constraint whose second view is still in the tree into a Relation. It hands these
 * to a horizontal and a vertical AxisSystem. Each AxisSystem turns relations into sparse Equations
 * over position and size variables, solves them first by substitution and then by Gauss-Jordan
 * elimination on what stays coupled, and fills open variables from intrinsic or current values.
 * The results become superview-relative frames, parents before children.
 */
#include "platform/uikit/LayoutSolver.h"

#include "platform/foundation/Logger.h"
#include "platform/uikit/UIView.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>
#include <unordered_map>

namespace zembu {

namespace {

enum class Axis { Horizontal, Vertical };

// One view of the flattened tree; parent indexes the same vector, is -1 for the root, and is
// always smaller than the node's own index because of the pre-order walk.
struct Node {
    UIView* view;
    int parent;
    // The frame before solving; its size and the layoutOrigin are the constants used for any view
    // that gets no variables.
    CGRect frame;
    CGPoint layoutOrigin; // in the root's superview's coordinates, bounds origins ignored
};

// A constraint with the node index of its first item and, when it has one, of its second item.
struct Relation {
    const LayoutConstraint* constraint;
    int first;
    int second; // -1: a constant
};

struct Term {
    int variable;
    double coefficient;
};

// Means the sum of coefficient times value over the terms equals rhs; after addEquation the terms
// are sorted by variable with no repeats.
struct Equation {
    std::vector<Term> terms;
    double rhs = 0;
    LayoutConstraint* source = nullptr; // null for a pinned value
};

// Variables of one axis: 2k is the position of the k-th constrained view, 2k + 1 its size.
class AxisSystem {
public:
    // Only first items of on-axis constraints get variables, numbered by first appearance; a view
    // that appears only as a second item enters the equations as constants from its current frame.
    AxisSystem(Axis axis, const std::vector<Node>& nodes, const std::vector<Relation>& relations)
        : m_axis(axis), m_nodes(nodes) {
        m_positionVariable.assign(nodes.size(), -1);
        for (const auto& relation : relations) {
            if (onAxis(relation.constraint->firstAttribute()) && m_positionVariable[relation.first] < 0) {
                m_positionVariable[relation.first] = int(m_owners.size()) * 2;
                m_owners.push_back(relation.first);
            }
        }
        // The nearest constrained ancestor carries an unconstrained view along.
        m_carrier.assign(nodes.size(), -1);
        // Nodes are in pre-order, so m_carrier[parent] is already filled when a child is reached,
        // and a chain of unconstrained views shares one constrained ancestor.
        for (std::size_t index = 0; index < nodes.size(); ++index) {
            int parent = nodes[index].parent;
            if (parent >= 0)
                m_carrier[index] = m_positionVariable[parent] >= 0 ? parent : m_carrier[parent];
        }
        // Equations are built only once every position variable and carrier exists, because a
        // second item may be a node that appears later in the list.
        for (const auto& relation : relations) {
            if (onAxis(relation.constraint->firstAttribute()))
                addRelation(relation);
        }
    }

    bool empty() const { return m_owners.empty(); }

    void solve() {
        std::size_t count = m_owners.size() * 2;
        m_value.assign(count, 0);
        m_known.assign(count, false);
        pinOpenIntrinsicSizes();
        // m_active is sized after the pins are added, so the pinned equations are covered too.
        m_active.assign(m_equations.size(), true);
        propagate();
        // A single eliminate call gives every remaining variable a value, so this loop body runs
        // at most once.
        while (std::count(m_known.begin(), m_known.end(), false) > 0)
            eliminate();
    }

    // The solved position and size of node `index` on this axis; absent when it is not constrained.
    std::optional<std::pair<double, double>> result(int index) const {
        // Positions are in the same root-based coordinates as layoutOrigin, not relative to the
        // superview.
        int variable = m_positionVariable[index];
        if (variable < 0)
            return std::nullopt;
        return std::pair{m_value[variable], m_value[variable + 1]};
    }

private:
    bool onAxis(NSLayoutAttribute attribute) const { return isHorizontal(attribute) == (m_axis == Axis::Horizontal); }
    double along(CGPoint point) const { return m_axis == Axis::Horizontal ? point.x : point.y; }
    double along(CGSize size) const { return m_axis == Axis::Horizontal ? size.width : size.height; }
    const char* axisName() const { return m_axis == Axis::Horizontal ? "horizontal" : "vertical"; }

    // attribute(node) as terms plus a constant.
    void expression(int node, NSLayoutAttribute attribute, double factor, std::vector<Term>& terms, double& constant) const {
        // An attribute becomes position times positionFactor plus size times sizeFactor, all
        // scaled by factor: right is x + w, centerX is x + 0.5·w, width is w alone.
        double positionFactor = 1;
        double sizeFactor = 0;
        switch (attribute) {
        case NSLayoutAttribute::Left:
        case NSLayoutAttribute::Top:
            break;
        case NSLayoutAttribute::Right:
        case NSLayoutAttribute::Bottom:
            sizeFactor = 1;
            break;
        case NSLayoutAttribute::CenterX:
        case NSLayoutAttribute::CenterY:
            sizeFactor = 0.5;
            break;
        case NSLayoutAttribute::Width:
        case NSLayoutAttribute::Height:
            positionFactor = 0;
            sizeFactor = 1;
            break;
        }
        int variable = m_positionVariable[node];
        if (positionFactor != 0) {
            if (variable >= 0) {
                terms.push_back({variable, factor * positionFactor});
            } else if (int carrier = m_carrier[node]; carrier >= 0) {
                terms.push_back({m_positionVariable[carrier], factor * positionFactor});
                constant += factor * positionFactor *
                            (along(m_nodes[node].layoutOrigin) - along(m_nodes[carrier].layoutOrigin));
            } else {
                // With no constrained ancestor, the current position is a plain constant.
                constant += factor * positionFactor * along(m_nodes[node].layoutOrigin);
            }
        }
        if (sizeFactor != 0) {
            if (variable >= 0)
                terms.push_back({variable + 1, factor * sizeFactor});
            else
                constant += factor * sizeFactor * along(m_nodes[node].frame.size);
        }
    }

    void addRelation(const Relation& relation) {
        const LayoutConstraint& constraint = *relation.constraint;
        // Builds first − multiplier·second = constant, moving every constant part to the right
        // side; label.left = icon.right + 10 gives label.x − icon.x − icon.w = 10.
        Equation equation;
        equation.source = const_cast<LayoutConstraint*>(&constraint);
        double constant = 0;
        expression(relation.first, constraint.firstAttribute(), 1, equation.terms, constant);
        if (relation.second >= 0)
            expression(relation.second, constraint.secondAttribute(), -constraint.multiplier(), equation.terms, constant);
        equation.rhs = constraint.constant() - constant;
        addEquation(std::move(equation));
        // Counts only this axis's constraints per first view; pinOpenIntrinsicSizes reads the
        // counts.
        ++m_ownConstraints[relation.first];
        if (isSize(constraint.firstAttribute()))
            m_sizeConstrained.insert(relation.first);
    }

    void addEquation(Equation equation) {
        std::sort(equation.terms.begin(), equation.terms.end(),
                  [](const Term& a, const Term& b) { return a.variable < b.variable; });
        std::vector<Term> merged;
        for (const Term& term : equation.terms) {
            if (!merged.empty() && merged.back().variable == term.variable)
                merged.back().coefficient += term.coefficient;
            else
                merged.push_back(term);
        }
        // Merging can cancel terms, as when a view's left is tied to its own left; an equation
        // left with no terms is only a consistency check in propagate.
        std::erase_if(merged, [](const Term& term) { return std::abs(term.coefficient) < 1e-12; });
        equation.terms = std::move(merged);
        m_equations.push_back(std::move(equation));
    }

    std::optional<double> intrinsicSize(int node) const {
        double size = along(m_nodes[node].view->intrinsicContentSize());
        // A negative intrinsic size means the view has none on this axis.
        return size >= 0 ? std::optional(size) : std::nullopt;
    }

    // A view placed by one edge or centre and nothing about its size takes its intrinsic size
    // right away (the common label case), which spares the elimination.
    void pinOpenIntrinsicSizes() {
        // A label with only a left constraint gets width = intrinsic width as an extra equation
        // with no source, so dropping it is never reported.
        for (auto [node, count] : m_ownConstraints) {
            if (count != 1 || m_sizeConstrained.contains(node))
                continue;
            if (auto size = intrinsicSize(node))
                addEquation({{{m_positionVariable[node] + 1, 1}}, *size, nullptr});
        }
    }

    void conflict(std::size_t equation) {
        LayoutConstraint* source = m_equations[equation].source;
        // Each constraint is reported once across all solves; pinned equations have no source and
        // are dropped silently.
        if (source && !source->reportedConflict) {
            source->reportedConflict = true;
            platformLog.warning("conflicting layout constraint left out: " + source->description());
        }
    }

    // Solves every equation that has one unknown left, until none has.
    void propagate() {
        // For each variable, the equations that mention it, so solving a variable requeues only
        // those.
        std::vector<std::vector<std::size_t>> uses(m_known.size());
        std::deque<std::size_t> ready;
        for (std::size_t index = 0; index < m_equations.size(); ++index) {
            if (!m_active[index])
                continue;
            for (const Term& term : m_equations[index].terms)
                uses[term.variable].push_back(index);
            // Every active equation is queued once at the start; one with several unknowns is
            // skipped and queued again whenever one of its variables becomes known.
            ready.push_back(index);
        }
        while (!ready.empty()) {
            std::size_t index = ready.front();
            ready.pop_front();
            if (!m_active[index])
                continue;
            const Equation& equation = m_equations[index];
            double rest = equation.rhs;
            const Term* unknown = nullptr;
            int unknowns = 0;
            for (const Term& term : equation.terms) {
                if (m_known[term.variable]) {
                    rest -= term.coefficient * m_value[term.variable];
                } else {
                    ++unknowns;
                    unknown = &term;
                }
            }
            // It stays active, so eliminate receives it if it never comes down to one unknown.
            if (unknowns > 1)
                continue;
            m_active[index] = false;
            if (unknowns == 0) {
                // A fully known equation whose residual exceeds the relative tolerance contradicts
                // values already solved; those values stay and this equation is dropped.
                if (std::abs(rest) > 1e-6 * std::max(1.0, std::abs(equation.rhs)))
                    conflict(index);
                continue;
            }
            m_value[unknown->variable] = rest / unknown->coefficient;
            m_known[unknown->variable] = true;
            for (std::size_t other : uses[unknown->variable]) {
                if (m_active[other])
                    ready.push_back(other);
            }
        }
    }

    // Solves what propagation left coupled; open variables take intrinsic or last values.
    void eliminate() {
        std::vector<int> columns;
        for (std::size_t variable = 0; variable < m_known.size(); ++variable) {
            if (!m_known[variable])
                columns.push_back(int(variable));
        }
        // Positions before sizes: the sizes are then the ones left open, and they have intrinsic values.
        std::stable_partition(columns.begin(), columns.end(), [](int variable) { return variable % 2 == 0; });
        std::unordered_map<int, std::size_t> columnOf;
        for (std::size_t column = 0; column < columns.size(); ++column)
            columnOf[columns[column]] = column;

        std::vector<std::size_t> rowSource;
        std::vector<std::vector<double>> rows;
        // Every still-active equation becomes a dense row over the unknown columns, with known
        // values moved to the right side; all of them are consumed here.
        for (std::size_t index = 0; index < m_equations.size(); ++index) {
            if (!m_active[index])
                continue;
            std::vector<double> row(columns.size() + 1, 0);
            double rhs = m_equations[index].rhs;
            for (const Term& term : m_equations[index].terms) {
                if (m_known[term.variable])
                    rhs -= term.coefficient * m_value[term.variable];
                else
                    row[columnOf[term.variable]] += term.coefficient;
            }
            row.back() = rhs;
            rows.push_back(std::move(row));
            rowSource.push_back(index);
            m_active[index] = false;
        }

        std::vector<int> pivotColumn;
        std::size_t rank = 0;
        // Gauss-Jordan with partial pivoting: the largest entry of the column is swapped up, its
        // row is scaled to 1, and the column is cleared in every other row, so each pivot row
        // keeps exactly one pivot column.
        for (std::size_t column = 0; column < columns.size() && rank < rows.size(); ++column) {
            std::size_t best = rank;
            for (std::size_t row = rank + 1; row < rows.size(); ++row) {
                if (std::abs(rows[row][column]) > std::abs(rows[best][column]))
                    best = row;
            }
            // A column with no usable entry gets no pivot and stays a free variable.
            if (std::abs(rows[best][column]) < 1e-9)
                continue;
            std::swap(rows[best], rows[rank]);
            std::swap(rowSource[best], rowSource[rank]);
            double pivot = rows[rank][column];
            for (double& cell : rows[rank])
                cell /= pivot;
            for (std::size_t row = 0; row < rows.size(); ++row) {
                double factor = rows[row][column];
                if (row == rank || factor == 0)
                    continue;
                for (std::size_t cell = column; cell < rows[row].size(); ++cell)
                    rows[row][cell] -= factor * rows[rank][cell];
            }
            pivotColumn.push_back(int(column));
            ++rank;
        }
        // Rows past the rank have all unknown coefficients at zero, so a nonzero right side is a
        // contradiction.
        for (std::size_t row = rank; row < rows.size(); ++row) {
            if (std::abs(rows[row].back()) > 1e-6)
                conflict(rowSource[row]);
        }

        std::vector<bool> isPivot(columns.size(), false);
        for (int column : pivotColumn)
            isPivot[column] = true;
        // For x + 0.5·w = c with no intrinsic width, the columns are [x, w]; x pivots, w is pinned
        // to its frame width, and then x = c − 0.5·w.
        for (std::size_t column = 0; column < columns.size(); ++column) {
            if (!isPivot[column])
                pinOpen(columns[column]);
        }
        // Free columns already have values, and a pivot row has no other pivot column, so it
        // yields its variable directly.
        for (std::size_t row = 0; row < rank; ++row) {
            double value = rows[row].back();
            for (std::size_t column = 0; column < columns.size(); ++column) {
                if (!isPivot[column])
                    value -= rows[row][column] * m_value[columns[column]];
            }
            m_value[columns[pivotColumn[row]]] = value;
            m_known[columns[pivotColumn[row]]] = true;
        }
    }

    // A free size takes the intrinsic size when there is one; otherwise the current frame size or
    // layout origin is kept and a warning is logged.
    void pinOpen(int variable) {
        int node = m_owners[variable / 2];
        bool isSizeVariable = variable % 2 == 1;
        std::optional<double> value = isSizeVariable ? intrinsicSize(node) : std::nullopt;
        if (!value) {
            value = isSizeVariable ? along(m_nodes[node].frame.size) : along(m_nodes[node].layoutOrigin);
            // The static set lives for the process, so each view warns once per kind (0 and 1 for
            // horizontal position and size, 2 and 3 for vertical) across all solves.
            static std::set<std::pair<std::uint64_t, int>> reported;
            if (reported.insert({m_nodes[node].view->serial(), variable % 2 + (m_axis == Axis::Vertical ? 2 : 0)}).second)
                platformLog.warning(std::string("missing layout constraints: the ") + axisName() + " " +
                                    (isSizeVariable ? "size" : "position") + " of " + m_nodes[node].view->description() +
                                    " keeps its last value");
        }
        m_value[variable] = *value;
        m_known[variable] = true;
    }

    Axis m_axis;
    const std::vector<Node>& m_nodes;
    // Per node, -1 when the node is not a first item on this axis.
    std::vector<int> m_positionVariable;
    // m_owners[k] is the node whose variables are 2k and 2k + 1.
    std::vector<int> m_owners;
    std::vector<int> m_carrier;
    std::vector<Equation> m_equations;
    std::unordered_map<int, int> m_ownConstraints;
    std::set<int> m_sizeConstrained;
    std::vector<double> m_value;
    std::vector<bool> m_known;
    // True while an equation has not yet been solved, checked or turned into an elimination row.
    std::vector<bool> m_active;
};

} // namespace

void LayoutSolver::solve(UIView& root) {
    std::vector<Node> nodes;
    std::unordered_map<const UIView*, int> indexOf;
    bool anyConstraint = false;
    // Pre-order, so that parents come before their subviews.
    std::vector<std::pair<UIView*, int>> stack{{&root, -1}};
    while (!stack.empty()) {
        auto [view, parent] = stack.back();
        stack.pop_back();
        int index = int(nodes.size());
        CGRect frame = view->frame();
        CGPoint origin = parent >= 0 ? CGPoint{nodes[parent].layoutOrigin.x + frame.minX(),
                                               nodes[parent].layoutOrigin.y + frame.minY()}
                                     : frame.origin;
        nodes.push_back({view, parent, frame, origin});
        indexOf[view] = index;
        anyConstraint = anyConstraint || !view->constraints().empty();
        const auto& subviews = view->subviews();
        // Subviews are pushed in reverse, so they are popped and numbered in their own order.
        for (auto subview = subviews.rbegin(); subview != subviews.rend(); ++subview)
            stack.push_back({subview->get(), index});
    }
    // Without any constraint in the tree, no frame is touched.
    if (!anyConstraint)
        return;

    std::vector<Relation> relations;
    for (std::size_t index = 0; index < nodes.size(); ++index) {
        for (const auto& constraint : nodes[index].view->constraints()) {
            int second = -1;
            if (constraint->secondItem()) {
                auto found = indexOf.find(constraint->secondItem());
                // A matching address with a different serial counts as a different view.
                if (found == indexOf.end() || nodes[found->second].view->serial() != constraint->secondSerial())
                    continue; // the other view is not in this tree (yet, or any more)
                second = found->second;
            }
            relations.push_back({constraint.get(), int(index), second});
        }
    }

    // Both systems hold a reference to nodes, which outlives them.
    AxisSystem horizontal(Axis::Horizontal, nodes, relations);
    AxisSystem vertical(Axis::Vertical, nodes, relations);
    horizontal.solve();
    vertical.solve();

    // Frames from solved layout coordinates, parents first, so each view is placed in its
    // superview's new position.
    std::vector<CGPoint> newOrigin(nodes.size());
    for (std::size_t index = 0; index < nodes.size(); ++index) {
        const Node& node = nodes[index];
        CGRect frame = node.frame;
        // Solved values are root-based, so subtracting the parent's new origin gives a
        // superview-relative frame: a solved x of 150 under a parent now at 100 gives a frame x of
        // 50.
        CGPoint parentOrigin = node.parent >= 0 ? newOrigin[node.parent] : CGPoint{};
        auto x = horizontal.result(int(index));
        auto y = vertical.result(int(index));
        auto finite = [](const std::optional<std::pair<double, double>>& value) {
            return value && std::isfinite(value->first) && std::isfinite(value->second);
        };
        if (finite(x)) {
            frame.origin.x = x->first - parentOrigin.x;
            frame.size.width = x->second;
        }
        if (finite(y)) {
            frame.origin.y = y->first - parentOrigin.y;
            frame.size.height = y->second;
        }
        // Computed for every node, constrained or not, because its subviews may be constrained.
        newOrigin[index] = {parentOrigin.x + frame.minX(), parentOrigin.y + frame.minY()};
        // A view with no variable on either axis keeps its frame untouched.
        if (x || y)
            node.view->setFrameFromLayout(frame);
    }
}

} // namespace zembu
