#pragma once

namespace kavri {

/// The last corner geometry a tracking card gave its card view, process-wide. Main queue only.
class KavriLastCardResult {
public:
    static KavriLastCardResult& shared();

    double highlightedTopCornerMargin = 0;
    double highlightedMashHeight = 0;
};

}  // namespace kavri
