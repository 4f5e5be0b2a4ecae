/*
 * Builds the selfie instruction composite. Each createView() empties the child list and adds one
 * fresh child, chosen by the SDK configuration's shouldSelfieSelectByUser flag. The composite base
 * then builds the view from that child.
 */
#include "screens/ident_view/face/selfie/KavriSelfieInstructionCompositeOverlayView.hpp"

#include "kavri/KavriSDK.hpp"
#include "screens/ident_view/face/selfie/KavriNewStageFaceComparisonInstructionsOverlay.hpp"
#include "screens/ident_view/face/selfie/KavriSelfieInstructionManualOverlayView.hpp"

namespace kavri {

KavriSelfieInstructionCompositeOverlayView::KavriSelfieInstructionCompositeOverlayView() : KavriCompositeOverlay({}) {}

std::shared_ptr<platform::View> KavriSelfieInstructionCompositeOverlayView::createView(const platform::Rect& frame) {
    // Emptying first leaves exactly one child, the one added below, whichever branch runs.
    removeAllOverlays();
    if (KavriSDK::shared().config().shouldSelfieSelectByUser) {
        addOverlay(std::make_shared<KavriSelfieInstructionManualOverlayView>());
    } else {
        addOverlay(std::make_shared<KavriNewStageFaceComparisonInstructionsOverlay>());
    }
    return KavriCompositeOverlay::createView(frame);
}

}  // namespace kavri
