#pragma once

#include <memory>

#include "screens/ident_view/base_overlay/KavriCompositeOverlay.hpp"
#include "screens/ident_view/segmentation/KavriPreviewCardViewOverlay.hpp"

namespace kavri {

class KavriManualClassificationService;
class KavriSegmentationService;

/// The screen of a side's document-image step, while the stored image of the side goes to the
/// server. When the user took the picture it shows that still, frozen in a display-only preview
/// card, with the close button; otherwise the side's capture screen again. The choice is made
/// at every showing. Main queue only.
class KavriSegmentationDocumentImageCaptureComposite : public KavriCompositeOverlay {
public:
    KavriSegmentationDocumentImageCaptureComposite(
        std::shared_ptr<KavriSegmentationService> segmentationService,
        std::shared_ptr<KavriManualClassificationService> manualClassificationService,
        std::shared_ptr<KavriOverlayView> normalFlowOverlay);

    const std::shared_ptr<KavriPreviewCardViewOverlay> previewCardViewOverlay;
    /// Read for its mode.
    const std::shared_ptr<KavriSegmentationService> segmentationService;
    /// The capture screen of the same side.
    const std::shared_ptr<KavriOverlayView> normalFlowOverlay;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
};

}  // namespace kavri
