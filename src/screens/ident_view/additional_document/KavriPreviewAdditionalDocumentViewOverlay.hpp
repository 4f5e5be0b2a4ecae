#pragma once

#include <memory>

#include "platform/ui/ImageView.hpp"
#include "screens/ident_view/base_overlay/KavriBaseCardWithBottomViewOverlay.hpp"
#include "screens/ident_view/segmentation/KavriPreviewDocMessageBottomView.hpp"

namespace kavri {

class KavriAdditionalDocumentImageCaptureService;
class KavriDocumentImageConfirmationService;
class KavriFinishDocumentComponentService;
class KavriStartDocumentComponentService;

/// The additional document's photo over the whole screen behind the card hole (square for every
/// kind but the driving licence), with the preview bottom card. One class, three steps, chosen
/// by the constructor:
/// - capture preview: retake returns to the capture screen; continue sends the photo (JPEG at
///   the highest quality) under the loading animation. The continue does not test the
///   connection (the channel's queue takes the request), but the continue button follows it.
/// - confirmation: both controls disabled under the loading animation; showing it confirms the
///   photo the server received.
/// - success: the success message with all four corners lit and the check mark; controls
///   disabled.
/// Main queue only.
class KavriPreviewAdditionalDocumentViewOverlay
    : public KavriBaseCardWithBottomViewOverlay<KavriPreviewDocMessageBottomView> {
public:
    // Stored with the screen; the preview's texts come from the shared preview keys.
    static constexpr const char* checkscreenInstructionsKey = ".checkscreen.instructions";
    static constexpr const char* checkscreenRedoButtonKey = ".checkscreen.redoButton";
    static constexpr const char* checkscreenProceedButtonKey = ".checkscreen.proceedButton";

    /// The capture preview.
    KavriPreviewAdditionalDocumentViewOverlay(
        std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService,
        std::shared_ptr<KavriAdditionalDocumentImageCaptureService> documentImageCaptureService);
    /// The confirmation step.
    KavriPreviewAdditionalDocumentViewOverlay(
        std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService,
        std::shared_ptr<KavriAdditionalDocumentImageCaptureService> documentImageCaptureService,
        std::shared_ptr<KavriDocumentImageConfirmationService> documentImageConfirmationService);
    /// The component's success.
    KavriPreviewAdditionalDocumentViewOverlay(
        std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService,
        std::shared_ptr<KavriAdditionalDocumentImageCaptureService> documentImageCaptureService,
        std::shared_ptr<KavriFinishDocumentComponentService> finishDocumentComponentService);

    const std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService;
    /// Holds the photo and sends it.
    const std::shared_ptr<KavriAdditionalDocumentImageCaptureService> documentImageCaptureService;
    const std::shared_ptr<KavriDocumentImageConfirmationService> documentImageConfirmationService;
    const std::shared_ptr<KavriFinishDocumentComponentService> finishDocumentComponentService;
    const bool isOnlyUsedForConfirmation;
    const bool isOnlyUsedForSuccess;
    /// The photo's view of the current root view.
    std::weak_ptr<platform::ImageView> previewImageView;

    /// Connects the bottom card's continue button and retake link.
    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void cleanup() override;
    void onNetworkStatusChanged(bool status) override;

    void onTappedRetakeButton(platform::Object* sender);
    void onTappedContinueButton(platform::Object* sender);
    /// Puts the photo (or an empty image view without one) behind everything else of the root
    /// view, filling it.
    void showPreviewImage();
    /// The continue button, in the capture preview only: enabled at alpha 1, disabled at 0.3.
    void setEnabledState(bool enabledState);

private:
    KavriPreviewAdditionalDocumentViewOverlay(
        std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService,
        std::shared_ptr<KavriAdditionalDocumentImageCaptureService> documentImageCaptureService,
        std::shared_ptr<KavriDocumentImageConfirmationService> documentImageConfirmationService,
        std::shared_ptr<KavriFinishDocumentComponentService> finishDocumentComponentService);
    void setControlsEnabled(bool enabled);
};

}  // namespace kavri
