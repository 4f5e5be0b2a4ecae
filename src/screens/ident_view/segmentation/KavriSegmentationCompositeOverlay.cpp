/*
 * Assembles the capture screen of one document side from a card overlay with a title-and-message
 * bottom card, the close button and a torch button. When the segmentation service is in manual
 * mode, the bottom card also gets a shutter. createView builds or drops the shutter for each new
 * root view, onShow lays out, sets the texts and squares the hole for paper documents, and cleanup
 * disconnects the shutter. The manual capture timed event is started in applyTexts and ended in
 * cleanup, both gated by the SDK's shouldOCRSelectByUser setting.
 */
#include "screens/ident_view/segmentation/KavriSegmentationCompositeOverlay.hpp"

#include "kavri/KavriSDK.hpp"
#include "screens/ident_view/KavriFlashlightOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriAbortOverlay.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/ocr/PaperDocument.hpp"
#include "services/KavriManualClassificationService.hpp"
#include "services/KavriOCRService.hpp"
#include "services/KavriSegmentationService.hpp"
#include "services/KavriTelvane.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

namespace {

constexpr const char* segmentationCompositeOverlayCaptureTimedEvent = "TS_Manual_OCR capture Screen";

// Reads the SDK configuration on each call rather than caching it.
bool userTakesThePicture() {
    return KavriSDK::shared().config().shouldOCRSelectByUser;
}

/// The torch button switches the torch of the camera the segmentation step works with.
std::shared_ptr<KavriFlashlightOverlay> torchFor(const std::shared_ptr<KavriSegmentationService>& segmentation) {
    // Without a segmentation service or a capture service, the torch overlay uses its default
    // construction.
    if (!segmentation || !segmentation->captureService) return std::make_shared<KavriFlashlightOverlay>();
    // The lambda holds its own copy of the camera pointer, so the torch keeps this camera even if
    // the service's capture service is later replaced.
    return std::make_shared<KavriFlashlightOverlay>([camera = segmentation->captureService] { return camera; });
}

}  // namespace

KavriSegmentationCompositeOverlay::KavriSegmentationCompositeOverlay(
    std::shared_ptr<KavriSegmentationService> segmentationService, std::shared_ptr<KavriOCRService> ocrService,
    std::shared_ptr<KavriManualClassificationService> manualClassificationService, SessionState sessionState,
    std::optional<std::string> title, std::optional<std::string> message)
    : KavriCompositeOverlay({}),
      cardOverlay(std::make_shared<CardOverlay>()),
      title(std::move(title)),
      message(std::move(message)),
      ocrService(std::move(ocrService)),
      sessionState(sessionState),
      manualClassificationService(std::move(manualClassificationService)),
      segmentationService(std::move(segmentationService)) {
    // The children are added in the body because the base is built before cardOverlay exists and
    // the torch reads the moved-in service member; the close button and the torch come after the
    // card.
    addOverlays({cardOverlay, std::make_shared<KavriAbortOverlay>(), torchFor(this->segmentationService)});
}

std::shared_ptr<platform::View> KavriSegmentationCompositeOverlay::createView(const platform::Rect& frame) {
    auto root = KavriCompositeOverlay::createView(frame);
    // Manual mode is taken from the service here, while the texts and timed events read the SDK
    // config.
    if (segmentationService && segmentationService->shouldOCRSelectByUser()) {
        makeCaptureButton();
    } else if (captureButton) {
        captureButton->removeFromSuperview();
        captureButton.reset();
    }
    return root;
}

void KavriSegmentationCompositeOverlay::makeCaptureButton() {
    // A missing capture animation asset falls back to an empty name.
    captureButton = KavriLottieButton::createNewButton(
        KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_capture_iamge_animationUrl_button).value_or(""));
    OverlayLayouts::connect(*captureButton, *this, &KavriSegmentationCompositeOverlay::onTappedCaptureButton);
    // Without a bottom card, the shutter is still made and connected but is not placed in any
    // view.
    if (cardOverlay->bottomView) {
        cardOverlay->bottomView->addSquareViewAtBottom(captureButton,
                                                       KavriRoundedBottomView::SUBVIEW_BOTTOM_SQUARE_SIZE);
    }
    captureButton->isAccessibilityElement = true;
    const auto label = KavriTextService::shared().text(KavriTextService::Keys::kavri_platform_label_capture);
    // If the translated label still contains the key fragment, for example a label holding
    // _label_capture, the fixed text Capture is used. Otherwise the translated text is used.
    captureButton->accessibilityLabel = label.find(captureKey) == std::string::npos ? label : "Capture";
}

void KavriSegmentationCompositeOverlay::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    KavriCompositeOverlay::onShow(service);
    if (view) view->layoutIfNeeded();
    applyTexts();
    auto card = std::dynamic_pointer_cast<KavriTransparentCardView>(cardOverlay->maskView.lock());
    if (card && manualClassificationService && isPaperDocument(manualClassificationService->selectedDocumentType())) {
        // Run after layout so the width taken for the square height is the laid-out mask's.
        card->customizedMaskHeight = card->maskRect().width();
        card->setNeedsDisplay();
    }
}

void KavriSegmentationCompositeOverlay::applyTexts() {
    auto bottom = cardOverlay->bottomView;
    if (!bottom) return;
    // The constructor texts go in first and stay unless one of the cases below replaces them.
    bottom->setTitle(title);
    bottom->setMessage(message);
    const auto& texts = KavriTextService::shared();
    using Keys = KavriTextService::Keys;
    auto result = ocrService ? ocrService->result() : nullptr;
    if (result && result->documentNumber == 1) {
        // A second document keeps the registration message under its own title.
        bottom->setTitle(texts.text(isBackSide() ? Keys::kavri_platform_ocr2_v4_instruction_backside_title
                                                 : Keys::kavri_platform_ocr2_v4_instruction_frontside_title));
    } else if (userTakesThePicture()) {
        // Manual mode replaces both title and message according to the side and opens the capture
        // timed event that cleanup ends.
        bottom->setTitle(texts.text(isBackSide() ? Keys::kavri_platform_ocr_manual_instruction_backside_title
                                                 : Keys::kavri_platform_ocr_manual_instruction_frontside_title));
        bottom->setMessage(texts.text(isBackSide() ? Keys::kavri_platform_ocr_manual_instruction_backside_message
                                                   : Keys::kavri_platform_ocr_manual_instruction_frontside_message));
        KavriTelvane::shared().recordEvent("Manual_OCR_Capture screen shown");
        KavriTelvane::shared().startEvent(segmentationCompositeOverlayCaptureTimedEvent);
    }
}

void KavriSegmentationCompositeOverlay::cleanup() {
    KavriCompositeOverlay::cleanup();
    // Removes this overlay's touch-up-inside target from the shutter; the button itself stays
    // where it is.
    if (captureButton) captureButton->removeTarget(this, platform::touchUpInside);
    // The end is gated by the same config flag as the start, read again at this point.
    if (userTakesThePicture()) KavriTelvane::shared().endEvent(segmentationCompositeOverlayCaptureTimedEvent);
}

void KavriSegmentationCompositeOverlay::onTappedCaptureButton(platform::Object*) {
    KavriTelvane::shared().recordEvent("Manual_OCR_Capture_Capture button");
    // Each tap makes its own call to the service, so repeated taps ask for several stills.
    if (segmentationService) segmentationService->takePicture();
}

}  // namespace kavri
