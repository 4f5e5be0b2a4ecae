/*
 * Turns the frames and constraints of a view hierarchy into linear relations over four unknowns
 * per view (left, top, width, height, in root coordinates), solves them by priority and writes the
 * results back as frames. A Pass collects the views and builds the relations, and Solver splits
 * them into independent groups, running priority-ordered Gaussian elimination in each while adding
 * and releasing inequalities. solveRounds repeats passes while wrapping text changes width, and
 * layoutIfNeeded alternates solving with layoutSubviews. The count of unmet required relations is
 * left in a file-level variable.
 */
#include "platform/ui/LayoutEngine.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <unordered_map>

#include "platform/ui/View.hpp"

namespace kavri::platform {
namespace {

// Coefficients below this count as zero, and an inequality evaluating above -kEpsilon counts as
// holding.
constexpr double kEpsilon = 1e-7;
// Caps both the re-solves for wrapping text in solveRounds and the solve and layoutSubviews cycles
// in layoutIfNeeded.
constexpr int kMaxRounds = 3;
// Written by each solveGroup, summed in Solver::solve and read by lastUnsatisfiedCount(), so it
// reflects the most recent solve anywhere, including one made for fittingSize.
size_t unsatisfiedCount = 0;

/// A linear expression: Σ coefficient × variable + constant.
struct Expr {
    std::vector<std::pair<int, double>> terms;
    double constant = 0;

    // Merges into an existing term. Adding v with 2 and then with -2 leaves a zero coefficient
    // that only prune() removes.
    void add(int var, double coefficient) {
        if (coefficient == 0) return;
        for (auto& [v, c] : terms) {
            if (v == var) {
                c += coefficient;
                return;
            }
        }
        terms.emplace_back(var, coefficient);
    }
    // Adds other × scale; this is how a solved row is substituted for its variable.
    void add(const Expr& other, double scale) {
        for (auto& [v, c] : other.terms) add(v, c * scale);
        constant += other.constant * scale;
    }
    void prune() {
        terms.erase(std::remove_if(terms.begin(), terms.end(), [](auto& t) { return std::abs(t.second) < kEpsilon; }),
                    terms.end());
    }
};

/// expr == 0 or expr >= 0, with a priority and an order among equal priorities.
struct Relation {
    Expr expr;
    // An inequality means expr >= 0. During elimination, active inequalities are held as expr == 0
    // just like equalities.
    bool inequality = false;
    double priority = kLayoutPriorityRequired;
    // Among equal priorities the lower order is handled first.
    uint64_t order = 0;
};

class Solver {
public:
    explicit Solver(int variableCount) : variableCount_(variableCount) {}

    void add(Relation relation) { relations_.push_back(std::move(relation)); }

    /// Solves each group of unknowns that relations connect on its own: the two axes of a
    /// screen, and often its rows, are independent, and the cost of elimination grows with the
    /// square of a group's size.
    std::vector<double> solve() {
        std::vector<int> parent(static_cast<size_t>(variableCount_));
        std::iota(parent.begin(), parent.end(), 0);
        // Union-find in which each relation joins all its variables with its first one; find()
        // halves paths as it walks.
        std::function<int(int)> find = [&](int v) {
            while (parent[static_cast<size_t>(v)] != v)
                v = parent[static_cast<size_t>(v)] = parent[static_cast<size_t>(parent[static_cast<size_t>(v)])];
            return v;
        };
        for (auto& r : relations_) {
            for (size_t t = 1; t < r.expr.terms.size(); ++t) {
                parent[static_cast<size_t>(find(r.expr.terms[t].first))] = find(r.expr.terms[0].first);
            }
        }
        // One Solver per group, with variables renumbered 0...n-1 through local, so each
        // elimination sees only its own unknowns.
        std::unordered_map<int, Solver> groups;
        std::vector<int> local(static_cast<size_t>(variableCount_), -1);
        std::unordered_map<int, std::vector<int>> members;
        for (int v = 0; v < variableCount_; ++v) {
            auto& list = members[find(v)];
            local[static_cast<size_t>(v)] = static_cast<int>(list.size());
            list.push_back(v);
        }
        for (auto& r : relations_) {
            // A relation without terms constrains no variable and is left out.
            if (r.expr.terms.empty()) continue;
            int group = find(r.expr.terms[0].first);
            auto it = groups.try_emplace(group, static_cast<int>(members[group].size())).first;
            Relation copy = r;
            for (auto& t : copy.expr.terms) t.first = local[static_cast<size_t>(t.first)];
            it->second.add(std::move(copy));
        }
        // Variables that appear in no relation keep 0.
        std::vector<double> values(static_cast<size_t>(variableCount_), 0);
        size_t unsatisfied = 0;
        for (auto& [group, solver] : groups) {
            std::vector<double> solved = solver.solveGroup();
            // solveGroup leaves its group's count in unsatisfiedCount, and the sum over all groups
            // is stored only after every group is done.
            unsatisfied += unsatisfiedCount;
            const auto& vars = members[group];
            for (size_t i = 0; i < vars.size(); ++i) values[static_cast<size_t>(vars[i])] = solved[i];
        }
        unsatisfiedCount = unsatisfied;
        return values;
    }

private:
    std::vector<double> solveGroup() {
        std::vector<size_t> order(relations_.size());
        std::iota(order.begin(), order.end(), 0);
        // Highest priority first, then lowest order. Eliminating in this order lets earlier
        // relations claim variables, so a later relation that conflicts reduces to a constant and
        // is recorded as unmet.
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            const Relation& x = relations_[a];
            const Relation& y = relations_[b];
            return x.priority != y.priority ? x.priority > y.priority : x.order < y.order;
        });
        order_ = std::move(order);

        pruneDecidedInequalities();
        // All inequalities start inactive, so the first solution meets only the equalities.
        std::vector<bool> active(relations_.size(), false);
        Outcome current = eliminate(active);
        Outcome best = current;
        size_t inequalityCount = 0;
        for (auto& r : relations_) inequalityCount += r.inequality;
        // The round limit stops adding and releasing from cycling; each round makes at most one
        // change.
        for (size_t round = 0; round < 2 * inequalityCount + 4; ++round) {
            // Bring in the most important inequality the solution violates.
            bool changed = false;
            for (size_t i : order_) {
                const Relation& r = relations_[i];
                // Breaking on the first hit in priority order brings in one inequality per round,
                // and the next round re-checks the others against the new solution.
                if (r.inequality && !active[i] && evaluate(r.expr, current.values) < -kEpsilon) {
                    active[i] = true;
                    current = eliminate(active);
                    changed = true;
                    break;
                }
            }
            // Let go of an active inequality that holds without it, when the solution without it
            // meets the relations better. An inequality brought in earlier can stand in the way
            // of one of equal or higher priority brought in later (a minimum height held as an
            // equality blocks a larger minimum of the container); letting it go frees the latter.
            for (auto it = order_.rbegin(); !changed && it != order_.rend() && !current.unmet.empty(); ++it) {
                // Releases are tried from the lowest priority up, and only active inequalities are
                // candidates. A release stands only if the freed inequality still holds and the
                // unmet list improves; otherwise the flag is restored.
                size_t i = *it;
                if (!active[i]) continue;
                active[i] = false;
                Outcome trial = eliminate(active);
                if (evaluate(relations_[i].expr, trial.values) >= -kEpsilon && trial.betterThan(current)) {
                    current = std::move(trial);
                    changed = true;
                } else {
                    active[i] = true;
                }
            }
            // An equal outcome is not betterThan the best, so ties go to the latest solution.
            if (!best.betterThan(current)) best = current;
            if (!changed) break;
        }
        // Only unmet relations of required priority count here; unmet optional relations do not.
        unsatisfiedCount = best.requiredUnmet;
        return best.values;
    }

    /// Drops the inequalities whose terms the required equalities fix: they hold or fail
    /// whatever the rest decides, and cost an elimination each when they join.
    void pruneDecidedInequalities() {
        std::vector<bool> none(relations_.size(), false);
        std::vector<size_t> kept;
        // Eliminates only the required relations, with no inequality active, and keeps the rows to
        // see which variables they fix to a constant.
        requiredOnly_ = true;
        std::vector<std::pair<int, Expr>> rows;
        std::vector<int> rowOf;
        eliminate(none, &rows, &rowOf);
        requiredOnly_ = false;
        for (size_t i : order_) {
            const Relation& r = relations_[i];
            if (r.inequality) {
                bool decided = true;
                for (auto& [v, c] : r.expr.terms) {
                    int row = rowOf[static_cast<size_t>(v)];
                    // A variable is fixed only when it is a pivot whose row has no free terms
                    // left. For example, a required width == 100 decides width >= 50 before any
                    // solving.
                    if (row < 0 || !rows[static_cast<size_t>(row)].second.terms.empty()) decided = false;
                }
                // A decided inequality is left out of order_, so the later calls to eliminate skip
                // it.
                if (decided) continue;
            }
            kept.push_back(i);
        }
        order_ = std::move(kept);
    }

    /// A solution and the relations it does not meet.
    struct Outcome {
        std::vector<double> values;
        std::vector<double> unmet;  // priorities of the relations not met, highest first
        // Number of unmet relations at required priority (1000 or more).
        size_t requiredUnmet = 0;

        /// Priorities are strict: meeting one relation outweighs meeting any number of relations
        /// of lower priority, so the unmet priorities compare from the highest down.
        bool betterThan(const Outcome& other) const {
            // Smaller is better. Against {250, 250}, {750} loses because 250 < 750 at the first
            // place. An empty list beats any other, and {750} beats {750, 250} as a prefix.
            return std::lexicographical_compare(unmet.begin(), unmet.end(), other.unmet.begin(), other.unmet.end());
        }
        void addUnmet(double priority) {
            // upper_bound with greater<> keeps the list descending and puts equal priorities after
            // the ones already there.
            unmet.insert(std::upper_bound(unmet.begin(), unmet.end(), priority, std::greater<>()), priority);
            if (priority >= kLayoutPriorityRequired) ++requiredUnmet;
        }
    };

    static double evaluate(const Expr& e, const std::vector<double>& values) {
        double sum = e.constant;
        for (auto& [v, c] : e.terms) sum += c * values[static_cast<size_t>(v)];
        return sum;
    }

    /// Gaussian elimination in priority order. Every row keeps a pivot variable expressed in
    /// variables that are no row's pivot, so a row's constant is its value when the free
    /// variables are 0.
    Outcome eliminate(const std::vector<bool>& active, std::vector<std::pair<int, Expr>>* rowsOut = nullptr,
                      std::vector<int>* rowOfOut = nullptr) const {
        // Maps a variable to the row where it is the pivot, or -1 while it is free.
        std::vector<int> rowOf(static_cast<size_t>(variableCount_), -1);
        std::vector<std::pair<int, Expr>> rows;  // pivot = expr
        Outcome outcome;
        for (size_t i : order_) {
            const Relation& r = relations_[i];
            if (r.inequality && !active[i]) continue;
            if (requiredOnly_ && r.priority < kLayoutPriorityRequired) continue;
            Expr e;
            e.constant = r.expr.constant;
            // Substituting each pivot by its row leaves e holding free variables only.
            for (auto& [v, c] : r.expr.terms) {
                int row = rowOf[static_cast<size_t>(v)];
                if (row >= 0) {
                    e.add(rows[static_cast<size_t>(row)].second, c);
                } else {
                    e.add(v, c);
                }
            }
            // Removes terms that cancelled out during substitution.
            e.prune();
            if (e.terms.empty()) {
                // Decided by the relations before it: an active inequality that holds is met.
                const bool met = r.inequality ? e.constant >= -1e-6 : std::abs(e.constant) <= 1e-6;
                // Suppose a required relation fixes width to 100 and a later relation asks for
                // width == 120 at priority 750. That relation reduces to the constant -20, so 750
                // is recorded as unmet and the width stays 100.
                if (!met) outcome.addUnmet(r.priority);
                continue;
            }
            // Pivoting on the largest coefficient keeps divisions away from tiny values.
            auto pivot = *std::max_element(e.terms.begin(), e.terms.end(),
                                           [](auto& a, auto& b) { return std::abs(a.second) < std::abs(b.second); });
            Expr solved;
            for (auto& [v, c] : e.terms) {
                if (v != pivot.first) solved.add(v, -c / pivot.second);
            }
            // Solves e = 0 for the pivot as pivot = −Σ(c/cp)·v − constant/cp. For example, left +
            // width − 390 = 0 with pivot left gives left = −width + 390.
            solved.constant = -e.constant / pivot.second;
            // Substituting the new row into the earlier rows keeps every row free of pivot
            // variables.
            for (auto& [p, expr] : rows) {
                for (size_t t = 0; t < expr.terms.size(); ++t) {
                    if (expr.terms[t].first != pivot.first) continue;
                    double c = expr.terms[t].second;
                    expr.terms.erase(expr.terms.begin() + static_cast<std::ptrdiff_t>(t));
                    expr.add(solved, c);
                    expr.prune();
                    break;
                }
            }
            rowOf[static_cast<size_t>(pivot.first)] = static_cast<int>(rows.size());
            rows.emplace_back(pivot.first, std::move(solved));
        }
        outcome.values.assign(static_cast<size_t>(variableCount_), 0);
        // With free variables set to 0, each pivot's value is its row's constant.
        for (auto& [p, expr] : rows) outcome.values[static_cast<size_t>(p)] = expr.constant;
        // Inactive inequalities are checked against the final values; active ones were checked
        // when they reduced to constants, or became rows held with equality.
        for (size_t i : order_) {
            const Relation& r = relations_[i];
            if (r.inequality && !active[i] && evaluate(r.expr, outcome.values) < -kEpsilon)
                outcome.addUnmet(r.priority);
        }
        if (rowsOut) *rowsOut = std::move(rows);
        if (rowOfOut) *rowOfOut = std::move(rowOf);
        return outcome;
    }

    int variableCount_;
    std::vector<Relation> relations_;
    std::vector<size_t> order_;
    // True only inside pruneDecidedInequalities, where it makes eliminate skip relations that are
    // not required.
    bool requiredOnly_ = false;
};

// These are the offsets of a view's four unknowns. The root has index 0, so they are also the
// root's own variable numbers, which is how run() uses them.
enum Var { kLeft = 0, kTop = 1, kWidth = 2, kHeight = 3 };

}  // namespace

/// One layout pass over the views under a root.
class LayoutEngine::Pass {
public:
    // Collects the views depth first with the root at index 0, so every parent has a lower index
    // than its subviews.
    Pass(View& root, std::optional<Size> fitting) : root_(root), fitting_(fitting) { collect(root); }

    bool hasConstraints() const { return hasConstraints_; }

    /// Solves and returns the root's size; applies the frames below the root.
    Size run() {
        Solver solver(static_cast<int>(views_.size() * 4));
        uint64_t order = 0;
        // Each fixed value is a required equality, var − value == 0.
        auto fix = [&](int var, double value) {
            Relation r;
            r.expr.add(var, 1);
            r.expr.constant = -value;
            r.order = order++;
            solver.add(std::move(r));
        };
        // The root.
        fix(kLeft, 0);
        fix(kTop, 0);
        Size rootSize = root_.frame().size;
        if (fitting_) {
            fix(kWidth, fitting_->width);
            // With a fitting height of 0 or less, the root's height is left to the constraints,
            // which is how fitting finds a height.
            if (fitting_->height > 0) fix(kHeight, fitting_->height);
        } else {
            fix(kWidth, rootSize.width);
            fix(kHeight, rootSize.height);
        }
        // Frame relations skip the root, whose unknowns are fixed above. Constraints are read from
        // every view, the root included.
        for (size_t i = 1; i < views_.size(); ++i) addFrameRelations(solver, i, order);
        for (size_t i = 0; i < views_.size(); ++i) addConstraintRelations(solver, i);
        values_ = solver.solve();
        for (size_t i = 1; i < views_.size(); ++i) apply(i);
        return {values_[kWidth], values_[kHeight]};
    }

private:
    void collect(View& view) {
        index_[&view] = views_.size();
        views_.push_back(&view);
        // Any constraint-based subview or any held constraint sends the hierarchy through the
        // solver; otherwise solveRounds leaves frames alone.
        if (&view != &root_ && !view.translatesAutoresizingMaskIntoConstraints) hasConstraints_ = true;
        if (!view.constraints().empty()) hasConstraints_ = true;
        for (auto& sub : view.subviews()) collect(*sub);
    }

    int var(size_t view, Var v) const { return static_cast<int>(view * 4 + v); }

    void addFrameRelations(Solver& solver, size_t i, uint64_t& order) {
        View& v = *views_[i];
        View* parent = v.superview_;
        // The parent is always in index_ because collect visits it before its subviews.
        size_t p = index_.at(parent);
        auto relate = [&](Var a, size_t other, Var b, double offset, double priority) {
            Relation r;
            r.expr.add(var(i, a), 1);
            if (other != SIZE_MAX) r.expr.add(var(other, b), -1);
            r.expr.constant = -offset;
            r.priority = priority;
            r.order = order++;
            solver.add(std::move(r));
        };
        if (v.translatesAutoresizingMaskIntoConstraints) {
            Rect f = v.frame();
            Rect pb = parent->bounds();
            // The position is kept as the offset from the parent's bounds origin.
            relate(kLeft, p, kLeft, f.x() - pb.x(), kLayoutPriorityRequired);
            relate(kTop, p, kTop, f.y() - pb.y(), kLayoutPriorityRequired);
            // A flexible width keeps its difference from the parent's width, so a 300-wide child
            // of a 320-wide parent becomes 370 wide when the parent is 390. Otherwise the width is
            // fixed. Only the flexibleWidth and flexibleHeight bits are read here.
            if (v.autoresizingMask & flexibleWidth) {
                relate(kWidth, p, kWidth, f.width() - pb.width(), kLayoutPriorityRequired);
            } else {
                relate(kWidth, SIZE_MAX, kWidth, f.width(), kLayoutPriorityRequired);
            }
            if (v.autoresizingMask & flexibleHeight) {
                relate(kHeight, p, kHeight, f.height() - pb.height(), kLayoutPriorityRequired);
            } else {
                relate(kHeight, SIZE_MAX, kHeight, f.height(), kLayoutPriorityRequired);
            }
            return;
        }
        Size intrinsic = v.intrinsicContentSize();
        auto addIntrinsic = [&](Var dim, double value, LayoutAxis axis) {
            if (value == kNoIntrinsicMetric) return;
            // Each axis gets two inequalities. Sign 1 gives dim − value >= 0 (at least the
            // intrinsic size, at compression-resistance priority), and sign −1 gives value − dim
            // >= 0 (at most that size, at hugging priority).
            for (int sign : {1, -1}) {
                Relation r;
                r.expr.add(var(i, dim), sign);
                r.expr.constant = -sign * value;
                r.inequality = true;
                r.priority = sign > 0 ? v.contentCompressionResistancePriority(axis) : v.contentHuggingPriority(axis);
                r.order = order++;
                solver.add(std::move(r));
            }
        };
        addIntrinsic(kWidth, intrinsic.width, LayoutAxis::horizontal);
        addIntrinsic(kHeight, intrinsic.height, LayoutAxis::vertical);
    }

    /// The expression of an item's attribute, or false when the item is not in this hierarchy.
    bool attributeExpr(const LayoutItem& item, LayoutAttribute attribute, Expr& out) const {
        auto view = item.lock();
        if (!view) return false;
        auto found = index_.find(view.get());
        if (found == index_.end()) return false;
        size_t i = found->second;
        // The safe-area guide shrinks the item's rectangle by the view's safe-area insets.
        EdgeInsets in = item.safeAreaGuide ? view->safeAreaInsets() : EdgeInsets{};
        switch (attribute) {
            case LayoutAttribute::left:
            // Leading and trailing are treated exactly as left and right.
            case LayoutAttribute::leading: out.add(var(i, kLeft), 1), out.constant += in.left; break;
            case LayoutAttribute::right:
            case LayoutAttribute::trailing:
                out.add(var(i, kLeft), 1), out.add(var(i, kWidth), 1), out.constant -= in.right;
                break;
            case LayoutAttribute::top: out.add(var(i, kTop), 1), out.constant += in.top; break;
            case LayoutAttribute::bottom:
                out.add(var(i, kTop), 1), out.add(var(i, kHeight), 1), out.constant -= in.bottom;
                break;
            case LayoutAttribute::width: out.add(var(i, kWidth), 1), out.constant -= in.left + in.right; break;
            case LayoutAttribute::height: out.add(var(i, kHeight), 1), out.constant -= in.top + in.bottom; break;
            case LayoutAttribute::centerX:
                out.add(var(i, kLeft), 1), out.add(var(i, kWidth), 0.5), out.constant += (in.left - in.right) / 2;
                break;
            case LayoutAttribute::centerY:
                // With insets of top 47 and bottom 34, centerY = top + height/2 + 6.5, which is
                // the middle of the inset rectangle.
                out.add(var(i, kTop), 1), out.add(var(i, kHeight), 0.5), out.constant += (in.top - in.bottom) / 2;
                break;
            case LayoutAttribute::notAnAttribute: return false;
        }
        return true;
    }

    void addConstraintRelations(Solver& solver, size_t i) {
        for (auto& c : views_[i]->constraints()) {
            Relation r;
            // A constraint is skipped when an item is released or outside this hierarchy, or when
            // its first attribute is notAnAttribute.
            if (!attributeExpr(c->firstItem(), c->firstAttribute(), r.expr)) continue;
            if (c->secondAttribute() != LayoutAttribute::notAnAttribute) {
                Expr second;
                if (!attributeExpr(c->secondItem(), c->secondAttribute(), second)) continue;
                r.expr.add(second, -c->multiplier());
            }
            // The result is expr = first − multiplier × second − constant, so the relation reads
            // expr == 0 or expr >= 0.
            r.expr.constant -= c->constant();
            switch (c->relation()) {
                case LayoutRelation::equal: break;
                case LayoutRelation::greaterThanOrEqual: r.inequality = true; break;
                case LayoutRelation::lessThanOrEqual:
                    r.inequality = true;
                    // Negating turns first <= m × second + c into the expr >= 0 form.
                    for (auto& t : r.expr.terms) t.second = -t.second;
                    r.expr.constant = -r.expr.constant;
                    break;
            }
            r.priority = c->priority();
            // Frame relations are numbered from 0, so adding 2^40 puts constraints after them
            // among equal priorities while keeping activation order among constraints.
            r.order = c->activationSequence() + (1ULL << 40);  // after the frame relations of equal priority
            solver.add(std::move(r));
        }
    }

    void apply(size_t i) {
        View& v = *views_[i];
        View* parent = v.superview_;
        size_t p = index_.at(parent);
        Rect pb = parent->bounds();
        auto value = [&](size_t view, Var x) { return values_[static_cast<size_t>(var(view, x))]; };
        // Solved positions are in root coordinates. Subtracting the parent's position and adding
        // its bounds origin gives a frame in the parent's coordinates, and negative sizes become
        // 0.
        Rect frame{value(i, kLeft) - value(p, kLeft) + pb.x(), value(i, kTop) - value(p, kTop) + pb.y(),
                   std::max(0.0, value(i, kWidth)), std::max(0.0, value(i, kHeight))};
        v.setFrameFromLayout(frame);
    }

    View& root_;
    std::optional<Size> fitting_;
    std::vector<View*> views_;
    std::unordered_map<const View*, size_t> index_;
    std::vector<double> values_;
    bool hasConstraints_ = false;
};

/// Solves, then again while wrapping text got a new width (its height depends on it).
Size LayoutEngine::solveRounds(View& root, const std::optional<Size>& fitting) {
    // Returned unchanged when the hierarchy has no constraints.
    Size size = root.frame().size;
    for (int round = 0; round < kMaxRounds; ++round) {
        // A new Pass each round, because the previous round changed frames and with them intrinsic
        // sizes.
        Pass pass(root, fitting);
        if (!pass.hasConstraints()) break;
        std::vector<std::pair<View*, double>> wrapping;
        std::function<void(View&)> visit = [&](View& v) {
            // Widths are recorded before solving so they can be compared afterwards.
            if (v.intrinsicHeightDependsOnWidth()) wrapping.emplace_back(&v, v.frame().width());
            for (auto& sub : v.subviews()) visit(*sub);
        };
        visit(root);
        size = pass.run();
        // A fitted view takes its size, so that the frames of its subviews (placed by this pass)
        // stay consistent with it for the next pass.
        if (fitting) root.setFrameFromLayout({root.frame().origin, size});
        bool widthChanged = std::any_of(wrapping.begin(), wrapping.end(),
                                        [](auto& w) { return std::abs(w.first->frame().width() - w.second) > 1e-6; });
        // A further round runs only when a wrapping view's width moved by more than 1e-6, so that
        // its intrinsic height is measured again at the new width.
        if (!widthChanged) break;
    }
    return size;
}

void LayoutEngine::callLayoutSubviews(View& view) {
    if (view.needsLayout_) {
        // Cleared before the call, so a layoutSubviews that marks the view again leaves the flag
        // set.
        view.needsLayout_ = false;
        view.layoutSubviews();
    }
    auto subviews = view.subviews();  // layoutSubviews may add or remove views
    for (auto& sub : subviews) callLayoutSubviews(*sub);
}

void LayoutEngine::layoutIfNeeded(View& root) {
    // layoutSubviews may mark views again, so solving and laying out repeat, at most kMaxRounds
    // times.
    for (int round = 0; round < kMaxRounds && root.needsLayout(); ++round) {
        solveRounds(root, std::nullopt);
        callLayoutSubviews(root);
    }
}

Size LayoutEngine::fittingSize(View& view, Size target) {
    // The probe only tells whether constraints are involved; its relations are never solved.
    Pass probe(view, target);
    if (!probe.hasConstraints()) return view.sizeThatFits(target);
    // This path also gives the view the fitted size and places its subviews to match.
    return solveRounds(view, target);
}

size_t LayoutEngine::lastUnsatisfiedCount() {
    return unsatisfiedCount;
}

}  // namespace kavri::platform
