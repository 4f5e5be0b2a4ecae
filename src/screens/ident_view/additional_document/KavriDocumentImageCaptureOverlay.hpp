#pragma once

#include <memory>

#include "screens/ident_view/KavriFlashlightOverlay.hpp"
#include "screens/ident_view/additional_document/KavriManulalCaptureOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriAbortOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriCompositeOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriProgressOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriUserDocumentInstructionOverlay.hpp"
#include "screens/ident_view/document_frames/KavriCardFrameOverlay.hpp"

namespace kavri {

class KavriAdditionalDocumentImageCaptureService;
class KavriStartDocumentComponentService;

/// The earlier capture screen of an additional document: close button, a hidden progress cover,
/// the shutter, the component's outline, the torch button and the instruction, stacked in that
/// order. The shutter sits 10 points above the instruction panel; the outline is centred in the
/// band between the torch button and the shutter. A photo taken shows the progress cover. Not
/// in the presenter's table. Main queue only.
class KavriDocumentImageCaptureOverlay : public KavriCompositeOverlay, public KavriManulalCaptureOverlayDelegate {
public:
    KavriDocumentImageCaptureOverlay(
        std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService,
        std::shared_ptr<KavriAdditionalDocumentImageCaptureService> documentImageCaptureService,
        KavriManulalCaptureOverlay::AnimationSource captureAnimation = nullptr);

    const std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService;
    const std::shared_ptr<KavriAdditionalDocumentImageCaptureService> documentImageCaptureService;
    const std::shared_ptr<KavriAbortOverlay> abortOverlay;
    const std::shared_ptr<KavriProgressOverlay> progressOverlay;
    const std::shared_ptr<KavriManulalCaptureOverlay> manulalCaptureOverlay;
    const std::shared_ptr<KavriDocumentComponentCardFrameOverlay> cardFrameOverlay;
    const std::shared_ptr<KavriFlashlightOverlay> flashlightOverlay;
    const std::shared_ptr<KavriUserDocumentInstructionOverlay> instructionOverlay;

    /// Builds every child's view and places the shutter and the outline.
    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    /// Shows the progress cover.
    void didTapCaptureButton() override;
};

}  // namespace kavri
