/*
 * Shows the segmentation service's last still behind the card mask, with a bottom card to retake
 * or keep it, and switches the torch off while it is up. createView wires the bottom card's two
 * controls to the tap handlers. onShow fills the texts, saves and clears the torch state, adds the
 * still and, in display-only mode, disables the controls under the loading animation. Retake
 * restores the saved torch state before asking for a new picture. Continue disables the controls
 * and shows loading before keeping the picture, and both taps end the review timed event.
 */
#include "screens/ident_view/segmentation/KavriPreviewCardViewOverlay.hpp"

#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/ocr/PaperDocument.hpp"
#include "services/KavriManualClassificationService.hpp"
#include "services/KavriSegmentationService.hpp"
#include "services/KavriTelvane.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

namespace {

constexpr double previewCardViewOverlayDisabledAlpha = 0.3;
constexpr const char* reviewTimedEvent = "TS_Manual_OCR Image review Screen";

// Builds a platform image from the bitmap's RGBA pixels at the bitmap's scale; a missing still or
// bitmap gives null, which showPreviewImage passes on as is.
std::shared_ptr<platform::Image> imageOf(const std::shared_ptr<KavriImage>& still) {
    auto bitmap = still ? still->bitmap() : nullptr;
    if (!bitmap) return nullptr;
    const cv::Mat rgba = bitmap->rgba();
    return platform::Image::fromRgba(rgba.cols, rgba.rows, rgba.data, bitmap->scale());
}

}  // namespace

KavriPreviewCardViewOverlay::KavriPreviewCardViewOverlay(
    std::shared_ptr<KavriSegmentationService> segmentationService, bool isOnlyUsedForClassification,
    std::shared_ptr<KavriManualClassificationService> manualClassificationService)
    : segmentationService(std::move(segmentationService)),
      isOnlyUsedForClassification(isOnlyUsedForClassification),
      manualClassificationService(std::move(manualClassificationService)) {}

std::shared_ptr<KavriCaptureServiceProtocol> KavriPreviewCardViewOverlay::camera() const {
    return segmentationService ? segmentationService->captureService : nullptr;
}

std::shared_ptr<platform::View> KavriPreviewCardViewOverlay::createView(const platform::Rect& frame) {
    auto root = KavriBaseCardWithBottomViewOverlay::createView(frame);
    // Connected once per bottom card, so a card shown twice still sends once per tap.
    if (bottomView && bottomView->retakeContainerView && bottomView->continueButton) {
        OverlayLayouts::connect(*bottomView->retakeContainerView, *this,
                                &KavriPreviewCardViewOverlay::onTappedRetakeButton);
        OverlayLayouts::connect(*bottomView->continueButton, *this,
                                &KavriPreviewCardViewOverlay::onTappedContinueButton);
    }
    return root;
}

void KavriPreviewCardViewOverlay::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    // Only a showing for the service named SegmentationService starts the review timed event and
    // records the shown event.
    if (service && service->name() == "SegmentationService") {
        KavriTelvane::shared().startEvent(reviewTimedEvent);
        KavriTelvane::shared().recordEvent("Manual_OCR_Image_Preview screen shown");
    }
    if (view) view->layoutIfNeeded();
    if (auto torch = camera()) {
        // The state is read before the torch is switched off, so a retake can put it back as it
        // was; each showing overwrites it.
        flashlightActiveBefore = torch->isFlashlightActive();
        torch->setFlashlight(false);
    }
    if (bottomView) {
        const auto& texts = KavriTextService::shared();
        using Keys = KavriTextService::Keys;
        bottomView->setMessage(texts.text(Keys::kavri_platform_documentcapture_v2_preview_message));
        bottomView->setContinueButtonTitle(texts.text(Keys::kavri_platform_documentcapture_v2_preview_continueButton));
        bottomView->setRetakeTitle(texts.text(Keys::kavri_platform_documentcapture_v2_preview_redoButton));
        bottomView->setRetakeImageUrl(
            KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_recapture_iamge_animationUrl_button)
                .value_or(""));
    }
    showPreviewImage();
    // Review mode enables both controls; display-only mode disables them and puts the loading
    // animation over them.
    setControlsEnabled(!isOnlyUsedForClassification);
    if (isOnlyUsedForClassification) showDefaultLoading();

    auto card = std::dynamic_pointer_cast<KavriTransparentCardView>(maskView.lock());
    if (card && manualClassificationService && isPaperDocument(manualClassificationService->selectedDocumentType())) {
        // Paper documents get a square hole: the mask height is set to the mask width, so a
        // 300-wide hole becomes 300 high, then a redraw is requested.
        card->customizedMaskHeight = card->maskRect().width();
        card->setNeedsDisplay();
    }
}

void KavriPreviewCardViewOverlay::showPreviewImage() {
    if (!view) return;
    // The weak reference points at the view returned for the current root view without owning it.
    previewImageView = OverlayLayouts::addBackdropImage(
        *view, imageOf(segmentationService ? segmentationService->lastImage() : nullptr));
}

void KavriPreviewCardViewOverlay::onTappedRetakeButton(platform::Object*) {
    KavriTelvane::shared().recordEvent("Manual_OCR_Image_Preview_Retake button");
    KavriTelvane::shared().endEvent(reviewTimedEvent);
    // In display-only mode the tap stops after the analytics and leaves the torch and the service
    // untouched.
    if (isOnlyUsedForClassification) return;
    if (auto torch = camera()) torch->setFlashlight(flashlightActiveBefore);
    if (segmentationService) segmentationService->retakePicture();
}

void KavriPreviewCardViewOverlay::onTappedContinueButton(platform::Object*) {
    KavriTelvane::shared().endEvent(reviewTimedEvent);
    KavriTelvane::shared().recordEvent("Manual_OCR_Image_Preview_Continue button");
    if (isOnlyUsedForClassification || !segmentationService) return;
    // No connection test here: the continue button is already disabled while the channel is
    // down (onNetworkStatusChanged), so a tap only reaches this with the connection there.
    if (auto torch = camera()) torch->setFlashlight(false);
    // The controls are disabled before keepPicture, so a second tap cannot send the still again.
    setControlsEnabled(false);
    showDefaultLoading();
    segmentationService->keepPicture();
}

void KavriPreviewCardViewOverlay::onNetworkStatusChanged(bool status) {
    if (isOnlyUsedForClassification) return;
    // Only the continue button follows the connection; the retake link keeps its state.
    setContinueEnabled(status);
}

void KavriPreviewCardViewOverlay::setContinueEnabled(bool enabled) {
    if (!bottomView || !bottomView->continueButton) return;
    bottomView->continueButton->setEnabled(enabled);
    // A disabled button is dimmed to 0.3 alpha, and an enabled one goes back to full opacity.
    bottomView->continueButton->setAlpha(enabled ? 1.0 : previewCardViewOverlayDisabledAlpha);
}

void KavriPreviewCardViewOverlay::setControlsEnabled(bool enabled) {
    // Changes only the enabled state, not the alpha.
    if (!bottomView) return;
    if (bottomView->continueButton) bottomView->continueButton->setEnabled(enabled);
    if (bottomView->retakeContainerView) bottomView->retakeContainerView->setEnabled(enabled);
}

}  // namespace kavri
