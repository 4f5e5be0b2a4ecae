#pragma once

#include "screens/ident_view/face/selfie/KavriFrontalFaceComparisonCompositeOverlay.hpp"

namespace kavri {

/// The earlier selfie composite: on the user-taken road the review of the picture, busy from the
/// start, with the close control; on the automatic road the frontal composite nested whole (it
/// brings its own close control and its own observation). It leaves as the frontal composite
/// does. Main queue only.
class KavriFaceComparisonCompositeOverlay : public KavriFaceComparisonFollowingComposite {
public:
    using KavriFaceComparisonFollowingComposite::KavriFaceComparisonFollowingComposite;

protected:
    void addChildren() override;
};

}  // namespace kavri
