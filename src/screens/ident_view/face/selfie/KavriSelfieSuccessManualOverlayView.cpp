/*
 * Fills the verified-selfie screen after the templated base has built the layout and the success
 * card. Because shouldShowCheckedMark() returns true here, the base also shows the check mark.
 */
#include "screens/ident_view/face/selfie/KavriSelfieSuccessManualOverlayView.hpp"

#include "services/KavriFaceComparisonService.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

KavriSelfieSuccessManualOverlayView::KavriSelfieSuccessManualOverlayView(
    std::shared_ptr<KavriFaceComparisonService> faceComparisonService)
    : faceComparisonService(std::move(faceComparisonService)) {}

std::shared_ptr<platform::View> KavriSelfieSuccessManualOverlayView::createView(const platform::Rect& frame) {
    auto root = KavriSelfieBaseManualOverlayView::createView(frame);
    if (!root) return root;
    // The mask is held weakly, so an expired mask is skipped. setNeedsDisplay() asks for the
    // redraw that shows the highlight flag.
    if (auto mask = selfieFaceMaskView.lock()) {
        mask->isHighlighted = true;
        mask->setNeedsDisplay();
    }
    // Without a service, imageOf() is handed an empty still.
    addPreviewImage(imageOf(faceComparisonService ? faceComparisonService->lastImage() : nullptr));
    selfieBottomView->setTitle(
        KavriTextService::shared().text(KavriTextService::Keys::kavri_platform_selfie_manual_success_message));
    return root;
}

}  // namespace kavri
