#pragma once

#include <optional>

#include "platform/foundation/Geometry.hpp"

namespace kavri::platform {

class View;

/// The layout pass: resolves the active constraints of a view hierarchy to frames.
///
/// Every view of the hierarchy gets four unknowns (left, top, width, height in the root's
/// coordinates). The root keeps its frame; a view that translates its autoresizing mask keeps
/// its offset from its superview and its size, or its margins on a flexible axis. Each active
/// constraint whose items are both in the hierarchy is one linear relation (equal, at least,
/// at most) with a multiplier, a constant and a priority; attributes are left, right, leading,
/// trailing (left to right only), top, bottom, centre x and y, width and height, of a view or of
/// its safe-area guide (the bounds less the safe-area insets as they stand before the pass). A
/// view with an intrinsic size (measured text, images) adds width ≥ intrinsic at its compression
/// resistance and width ≤ intrinsic at its hugging priority, and the same for the height.
///
/// The solver: equalities are eliminated in priority order (ties: activation order), each one
/// that contradicts those before it is skipped; an inequality joins as an equality once the
/// current solution violates it (highest priority first) and leaves again when the solution
/// without it satisfies it and meets the relations better, compared priority by priority from
/// the highest (the best solution met is kept). Unknowns that nothing determines are 0. This is
/// exact for the forms screens use (pins, centring, fixed and proportional sizes, minimum and
/// maximum sizes, nested minimums, content that sizes its container, priorities that let one
/// constraint give way to another); it does not minimise the error of a non-required equality it cannot satisfy
/// exactly, which is skipped instead. Required constraints that cannot be met are counted.
class LayoutEngine {
public:
    /// Lays out the hierarchy under `root` when any view in it asked for layout.
    static void layoutIfNeeded(View& root);
    /// The size `view`'s constraints give it at the target width (a height ≤ 0: the smallest).
    /// The view takes that size and its subviews are laid out for it.
    static Size fittingSize(View& view, Size target);
    /// Required constraints that could not be satisfied in the last pass.
    static size_t lastUnsatisfiedCount();

private:
    class Pass;
    static Size solveRounds(View& root, const std::optional<Size>& fitting);
    static void callLayoutSubviews(View& view);
};

}  // namespace kavri::platform
