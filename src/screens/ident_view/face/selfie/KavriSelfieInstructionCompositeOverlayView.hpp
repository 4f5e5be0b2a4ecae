#pragma once

#include "screens/ident_view/base_overlay/KavriCompositeOverlay.hpp"

namespace kavri {

/// The selfie instruction: the user-taken road's instruction screen when the configuration lets
/// the user take the selfie, else the automatic road's instruction stage. Chosen anew, with new
/// screens, at every createView(). Main queue only.
class KavriSelfieInstructionCompositeOverlayView : public KavriCompositeOverlay {
public:
    KavriSelfieInstructionCompositeOverlayView();

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
};

}  // namespace kavri
