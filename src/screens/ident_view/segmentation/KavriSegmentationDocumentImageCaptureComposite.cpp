/*
 * Picks the overlays of the document-image step each time its view is built: the display-only
 * preview card with an abort overlay when the segmentation service says the user selects the OCR,
 * otherwise the side's capture screen. The composite base then builds the view from them.
 */
#include "screens/ident_view/segmentation/KavriSegmentationDocumentImageCaptureComposite.hpp"

#include "screens/ident_view/base_overlay/KavriAbortOverlay.hpp"
#include "services/KavriSegmentationService.hpp"

namespace kavri {

// Members initialize in declaration order and previewCardViewOverlay comes first, so it gets
// segmentationService before the next initializer moves the parameter out.
KavriSegmentationDocumentImageCaptureComposite::KavriSegmentationDocumentImageCaptureComposite(
    std::shared_ptr<KavriSegmentationService> segmentationService,
    std::shared_ptr<KavriManualClassificationService> manualClassificationService,
    std::shared_ptr<KavriOverlayView> normalFlowOverlay)
    : KavriCompositeOverlay({}),
      previewCardViewOverlay(std::make_shared<KavriPreviewCardViewOverlay>(segmentationService, true,
                                                                           std::move(manualClassificationService))),
      segmentationService(std::move(segmentationService)),
      normalFlowOverlay(std::move(normalFlowOverlay)) {}

std::shared_ptr<platform::View> KavriSegmentationDocumentImageCaptureComposite::createView(
    const platform::Rect& frame) {
    // Drops the overlays of an earlier showing, so repeated builds do not stack them.
    removeAllOverlays();
    if (segmentationService && segmentationService->shouldOCRSelectByUser()) {
        addOverlays({previewCardViewOverlay, std::make_shared<KavriAbortOverlay>()});
    } else if (normalFlowOverlay) {
        addOverlay(normalFlowOverlay);
    }
    return KavriCompositeOverlay::createView(frame);
}

}  // namespace kavri
