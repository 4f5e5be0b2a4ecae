/*
 * Builds the verified-selfie composite. Each createView() replaces the children with one new
 * screen, chosen by the configuration's shouldSelfieSelectByUser flag, then lets the composite
 * base build the view. The user-taken road's screen gets the stored face-comparison service. The
 * other road gets a face-mask overlay with a layout name, the finished text and two flags.
 */
#include "screens/ident_view/face/selfie/KavriSelfieSuccessCompositeOverlayView.hpp"

#include "kavri/KavriSDK.hpp"
#include "screens/ident_view/face/selfie/KavriFaceMaskOverlay.hpp"
#include "screens/ident_view/face/selfie/KavriSelfieSuccessManualOverlayView.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

KavriSelfieSuccessCompositeOverlayView::KavriSelfieSuccessCompositeOverlayView(
    std::shared_ptr<KavriFaceComparisonService> service)
    : KavriCompositeOverlay({}), faceComparisonService(std::move(service)) {}

std::shared_ptr<platform::View> KavriSelfieSuccessCompositeOverlayView::createView(const platform::Rect& frame) {
    removeAllOverlays();
    if (KavriSDK::shared().config().shouldSelfieSelectByUser) {
        addOverlay(std::make_shared<KavriSelfieSuccessManualOverlayView>(faceComparisonService));
    } else {
        addOverlay(std::make_shared<KavriFaceMaskOverlay>(
            "KAVRI_User_Oval_Success",
            KavriTextService::shared().text(KavriTextService::Keys::kavri_platform_facecomparison_v2_finished), true,
            false));
    }
    return KavriCompositeOverlay::createView(frame);
}

}  // namespace kavri
