/*
 * Chooses the children of the earlier selfie composite from the SDK configuration each time they
 * are rebuilt: the user-selected road gets the picture review and the close control, and the
 * automatic road nests the frontal composite.
 */
#include "screens/ident_view/face/selfie/KavriFaceComparisonCompositeOverlay.hpp"

#include "kavri/KavriSDK.hpp"
#include "screens/ident_view/base_overlay/KavriAbortOverlay.hpp"
#include "screens/ident_view/face/selfie/KavriSelfiePreviewManualOverlayView.hpp"

namespace kavri {

void KavriFaceComparisonCompositeOverlay::addChildren() {
    if (KavriSDK::shared().config().shouldSelfieSelectByUser) {
        addOverlay(std::make_shared<KavriSelfiePreviewManualOverlayView>(faceComparisonService, true));
        addOverlay(std::make_shared<KavriAbortOverlay>());
    } else {
        // The nested composite adds its own close control, so none is added here.
        addOverlay(std::make_shared<KavriFrontalFaceComparisonCompositeOverlay>(faceComparisonService));
    }
}

}  // namespace kavri
