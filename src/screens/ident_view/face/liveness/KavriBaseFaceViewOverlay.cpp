/*
 * Registers the shared face layout under its name, once per process, the first time a face overlay
 * creates its view.
 */
#include "screens/ident_view/face/liveness/KavriBaseFaceViewOverlay.hpp"

namespace kavri {

void FaceLayout::registerLayout() {
    // A function-local static is initialised once, even under concurrent calls; the comma
    // expression makes the registration its initialiser.
    static const bool registered =
        (platform::Nib::registerNib(name, KavriBaseMaskOverlay<KavriTransparentFaceMaskView>::maskLayout), true);
    (void)registered;
}

}  // namespace kavri
