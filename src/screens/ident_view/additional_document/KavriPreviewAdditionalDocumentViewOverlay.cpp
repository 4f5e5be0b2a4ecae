/*
 * Drives one preview screen through three steps, fixed by which optional service reaches the
 * private constructor. Its two flags steer onShow, both tap handlers and setEnabledState.
 * createView wires the bottom card's controls. onShow then shapes the card hole, sets the texts
 * and places the photo behind everything, then runs the step's own setup. A timed telemetry event
 * is started in onShow only for the capture service and is ended in cleanup.
 */
#include "screens/ident_view/additional_document/KavriPreviewAdditionalDocumentViewOverlay.hpp"

#include "screens/ident_view/additional_document/AdditionalDocumentScreens.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "services/KavriAdditionalDocumentImageCaptureService.hpp"
#include "services/KavriDocumentImageConfirmationService.hpp"
#include "services/KavriFinishDocumentComponentService.hpp"
#include "services/KavriStartDocumentComponentService.hpp"
#include "services/KavriTelvane.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

namespace {

constexpr double previewAdditionalDocumentViewOverlayDisabledAlpha = 0.3;
// Shared by startEvent in onShow and endEvent in cleanup, so both must use this exact name.
constexpr const char* previewAdditionalDocumentViewOverlayTimedEvent = "TS_Additional_Document_Image Preview screen";

}  // namespace

// Each flag is true when its service is non-null. The public constructors pass at most one of the
// two, so at most one flag is set. A null confirmation or finish service falls back to
// capture-preview behaviour.
KavriPreviewAdditionalDocumentViewOverlay::KavriPreviewAdditionalDocumentViewOverlay(
    std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService,
    std::shared_ptr<KavriAdditionalDocumentImageCaptureService> documentImageCaptureService,
    std::shared_ptr<KavriDocumentImageConfirmationService> documentImageConfirmationService,
    std::shared_ptr<KavriFinishDocumentComponentService> finishDocumentComponentService)
    : startDocumentComponentService(std::move(startDocumentComponentService)),
      documentImageCaptureService(std::move(documentImageCaptureService)),
      documentImageConfirmationService(std::move(documentImageConfirmationService)),
      finishDocumentComponentService(std::move(finishDocumentComponentService)),
      isOnlyUsedForConfirmation(this->documentImageConfirmationService != nullptr),
      isOnlyUsedForSuccess(this->finishDocumentComponentService != nullptr) {}

KavriPreviewAdditionalDocumentViewOverlay::KavriPreviewAdditionalDocumentViewOverlay(
    std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService,
    std::shared_ptr<KavriAdditionalDocumentImageCaptureService> documentImageCaptureService)
    : KavriPreviewAdditionalDocumentViewOverlay(std::move(startDocumentComponentService),
                                                std::move(documentImageCaptureService), nullptr, nullptr) {}

KavriPreviewAdditionalDocumentViewOverlay::KavriPreviewAdditionalDocumentViewOverlay(
    std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService,
    std::shared_ptr<KavriAdditionalDocumentImageCaptureService> documentImageCaptureService,
    std::shared_ptr<KavriDocumentImageConfirmationService> documentImageConfirmationService)
    : KavriPreviewAdditionalDocumentViewOverlay(std::move(startDocumentComponentService),
                                                std::move(documentImageCaptureService),
                                                std::move(documentImageConfirmationService), nullptr) {}

KavriPreviewAdditionalDocumentViewOverlay::KavriPreviewAdditionalDocumentViewOverlay(
    std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService,
    std::shared_ptr<KavriAdditionalDocumentImageCaptureService> documentImageCaptureService,
    std::shared_ptr<KavriFinishDocumentComponentService> finishDocumentComponentService)
    : KavriPreviewAdditionalDocumentViewOverlay(std::move(startDocumentComponentService),
                                                std::move(documentImageCaptureService), nullptr,
                                                std::move(finishDocumentComponentService)) {}

std::shared_ptr<platform::View> KavriPreviewAdditionalDocumentViewOverlay::createView(const platform::Rect& frame) {
    // The base builds the root and bottomView. The controls are connected only when both the
    // retake link and the continue button exist.
    auto root = KavriBaseCardWithBottomViewOverlay::createView(frame);
    // Connected once per bottom card, so a screen shown twice still acts once per tap.
    if (bottomView && bottomView->retakeContainerView && bottomView->continueButton) {
        OverlayLayouts::connect(*bottomView->retakeContainerView, *this,
                                &KavriPreviewAdditionalDocumentViewOverlay::onTappedRetakeButton);
        OverlayLayouts::connect(*bottomView->continueButton, *this,
                                &KavriPreviewAdditionalDocumentViewOverlay::onTappedContinueButton);
    }
    return root;
}

void KavriPreviewAdditionalDocumentViewOverlay::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    // Telemetry is keyed on the shown service's name, so other services record nothing here.
    // cleanup still ends the timed event either way.
    if (service && service->name() == "AdditionalDocumentImageCaptureService") {
        KavriTelvane::shared().recordEvent("Document Preview started*");
        KavriTelvane::shared().startEvent(previewAdditionalDocumentViewOverlayTimedEvent);
        KavriTelvane::shared().recordEvent("Additional_Document_Image_Preview screen shown");
    }
    // The root is laid out first, so the hole is shaped on the card's current size.
    if (view) view->layoutIfNeeded();
    // maskView is weak. When it is gone or is not a transparent card, there is no hole and no
    // corner highlighting.
    auto card = std::dynamic_pointer_cast<KavriTransparentCardView>(maskView.lock());
    if (card) {
        // Without a start service the hole is shaped for DocumentComponentType::UNKNOWN.
        AdditionalDocumentScreens::shapeHole(*card, startDocumentComponentService
                                                        ? startDocumentComponentService->documentComponentType()
                                                        : DocumentComponentType::UNKNOWN);
    }
    const auto& texts = KavriTextService::shared();
    using Keys = KavriTextService::Keys;
    if (bottomView) {
        bottomView->setMessage(texts.text(Keys::kavri_platform_documentcapture_v2_preview_message));
        bottomView->setContinueButtonTitle(texts.text(Keys::kavri_platform_documentcapture_v2_preview_continueButton));
        bottomView->setRetakeTitle(texts.text(Keys::kavri_platform_documentcapture_v2_preview_redoButton));
        bottomView->setRetakeImageUrl(
            KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_recapture_iamge_animationUrl_button));
    }
    showPreviewImage();

    // In the confirmation step, every show disables both controls and calls confirm() again under
    // the loading animation.
    if (isOnlyUsedForConfirmation) {
        setControlsEnabled(false);
        showDefaultLoading();
        documentImageConfirmationService->confirm();
    } else if (isOnlyUsedForSuccess) {
        if (card) {
            card->isLeftTopCornerHighlighted = true;
            card->isLeftBottomCornerHighlighted = true;
            card->isRightTopCornerHighlighted = true;
            card->isRightBottomCornerHighlighted = true;
            card->setNeedsDisplay();
        }
        // Replaces the preview message set above with the success text.
        if (bottomView) bottomView->setMessage(texts.text(Keys::kavri_platform_documentcapture_v2_success_message));
        setControlsEnabled(false);
        showCheckedMark();
    } else {
        // Only the capture preview enables its controls on show. Later connection changes reach
        // the continue button through setEnabledState.
        setControlsEnabled(true);
    }
}

void KavriPreviewAdditionalDocumentViewOverlay::showPreviewImage() {
    if (!view) return;
    // Without a capture service, the backdrop is built from a null image.
    previewImageView = OverlayLayouts::addBackdropImage(
        *view, AdditionalDocumentScreens::imageOf(
                   documentImageCaptureService ? documentImageCaptureService->capturedImage() : nullptr));
}

void KavriPreviewAdditionalDocumentViewOverlay::onTappedRetakeButton(platform::Object*) {
    KavriTelvane::shared().recordEvent("Additional_Document_Image_Preview _Retake button");
    // The tap is recorded even when it is ignored. In the success step the retake still reaches
    // the service if a tap gets through.
    if (isOnlyUsedForConfirmation || !documentImageCaptureService) return;
    documentImageCaptureService->retakePhoto();
}

void KavriPreviewAdditionalDocumentViewOverlay::onTappedContinueButton(platform::Object*) {
    KavriTelvane::shared().recordEvent("Additional_Document_Image_Preview _Continue button");
    KavriTelvane::shared().recordEvent("Document Preview finished*");
    // Continue is ignored in the confirmation step. The controls are disabled before confirmPhoto,
    // so a second tap during sending is refused.
    if (isOnlyUsedForConfirmation) return;
    setControlsEnabled(false);
    showDefaultLoading();
    if (documentImageCaptureService) documentImageCaptureService->confirmPhoto();
}

void KavriPreviewAdditionalDocumentViewOverlay::onNetworkStatusChanged(bool status) {
    setEnabledState(status);
}

void KavriPreviewAdditionalDocumentViewOverlay::setEnabledState(bool enabledState) {
    // Network changes are ignored in the success and confirmation steps, so they cannot re-enable
    // controls that onShow disabled.
    if (isOnlyUsedForSuccess || isOnlyUsedForConfirmation) return;
    if (!bottomView || !bottomView->continueButton) return;
    bottomView->continueButton->setEnabled(enabledState);
    bottomView->continueButton->setAlpha(enabledState ? 1.0 : previewAdditionalDocumentViewOverlayDisabledAlpha);
}

// Unlike setEnabledState, this changes only whether the controls are enabled, never their alpha.
void KavriPreviewAdditionalDocumentViewOverlay::setControlsEnabled(bool enabled) {
    if (!bottomView) return;
    if (bottomView->continueButton) bottomView->continueButton->setEnabled(enabled);
    if (bottomView->retakeContainerView) bottomView->retakeContainerView->setEnabled(enabled);
}

void KavriPreviewAdditionalDocumentViewOverlay::cleanup() {
    // The base clean-up runs first. The timed event is ended even on shows that never started it.
    KavriBaseCardWithBottomViewOverlay::cleanup();
    KavriTelvane::shared().endEvent(previewAdditionalDocumentViewOverlayTimedEvent);
}

}  // namespace kavri
