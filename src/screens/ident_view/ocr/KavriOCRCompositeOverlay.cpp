/*
 * Chooses the child overlays for the screen of one reading side, and starts the loading follow-up
 * when the screen appears. Each call to createView clears the children and picks them again from
 * isUserSelected, so the same instance can switch modes between showings. onShow lets the base
 * show the children first. In tracking mode it then adjusts the card mask and hint texts, and
 * starts the tracker link. cleanup stops that link before the base tears the children down.
 */
#include "screens/ident_view/ocr/KavriOCRCompositeOverlay.hpp"

#include "screens/ident_view/KavriFlashlightOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriAbortOverlay.hpp"
#include "screens/ident_view/ocr/PaperDocument.hpp"
#include "screens/ident_view/segmentation/KavriPreviewCardViewOverlay.hpp"
#include "screens/ident_view/tracking/KavriStateObserverTrackingCardOverlay.hpp"
#include "services/KavriManualClassificationService.hpp"
#include "services/KavriOCRService.hpp"
#include "services/KavriSegmentationService.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

// Uses this->ocrService and this->manualClassificationService because the parameters have already
// been moved into the members. This works only because the header declares those members before
// the overlays built from them. A null ocrService gives the preview card a null segmentation
// service.
KavriOCRCompositeOverlay::KavriOCRCompositeOverlay(
    std::shared_ptr<KavriOCRService> ocrService,
    std::shared_ptr<KavriManualClassificationService> manualClassificationService, SessionState sessionState,
    std::string title, std::string message, TrackingSource tracking)
    : KavriCompositeOverlay({}),
      ocrService(std::move(ocrService)),
      trackingFrameOverlay(std::make_shared<KavriStateObserverTrackingCardOverlay>(this->ocrService, true)),
      ocrUserInstructionsOverlay(
          std::make_shared<KavriTitleMessageBottomViewOverlay>(std::move(title), std::move(message))),
      sessionState(sessionState),
      manualClassificationService(std::move(manualClassificationService)),
      previewCardViewOverlay(std::make_shared<KavriPreviewCardViewOverlay>(
          this->ocrService ? this->ocrService->segmentationService : nullptr, true, this->manualClassificationService)),
      loadingFollowsTracker(std::move(tracking)) {}

// False whenever either service is missing, so a screen without services falls back to the
// tracking layout.
bool KavriOCRCompositeOverlay::isUserSelected() const {
    return ocrService && ocrService->segmentationService && ocrService->segmentationService->shouldOCRSelectByUser();
}

std::shared_ptr<platform::View> KavriOCRCompositeOverlay::createView(const platform::Rect& frame) {
    // Clears the children first, so a second createView does not stack children from the earlier
    // showing.
    removeAllOverlays();
    if (isUserSelected()) {
        addOverlays({previewCardViewOverlay, std::make_shared<KavriAbortOverlay>()});
    } else {
        addOverlays({trackingFrameOverlay, ocrUserInstructionsOverlay, std::make_shared<KavriFlashlightOverlay>(),
                     std::make_shared<KavriAbortOverlay>()});
    }
    return KavriCompositeOverlay::createView(frame);
}

void KavriOCRCompositeOverlay::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    KavriCompositeOverlay::onShow(service);
    // In user-selected mode none of the steps below run, including starting the tracker link.
    if (isUserSelected()) return;
    // Lays out first so that maskRect reflects the final card size before the mask is derived from
    // it.
    if (view) view->layoutIfNeeded();
    if (manualClassificationService && isPaperDocument(manualClassificationService->selectedDocumentType())) {
        if (auto card = trackingFrameOverlay->cardView()) {
            // Paper documents get a square mask. For example, a mask 300 points wide gets a height
            // of 300.
            card->customizedMaskHeight = card->maskRect().width();
            card->setNeedsDisplay();
        }
    }
    auto result = ocrService ? ocrService->result() : nullptr;
    if (result && result->documentNumber == 1 && ocrUserInstructionsOverlay->bottomView) {
        // Any session state other than BACK_OCR takes the front-side texts.
        const bool back = sessionState == SessionState::BACK_OCR;
        const auto& texts = KavriTextService::shared();
        using Keys = KavriTextService::Keys;
        ocrUserInstructionsOverlay->showHintMessage(
            texts.text(back ? Keys::kavri_platform_ocr2_v4_instruction_backside_title
                            : Keys::kavri_platform_ocr2_v4_instruction_frontside_title),
            texts.text(back ? Keys::kavri_platform_ocr2_v4_instruction_backside_message
                            : Keys::kavri_platform_ocr2_v4_instruction_frontside_message));
    }
    // Needs the overlay to be owned by a shared_ptr already, since shared_from_this requires that.
    loadingFollowsTracker.start(shared_from_this());
}

void KavriOCRCompositeOverlay::onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) {
    // Only a weak reference is passed on, so a pending hand-over does not keep the screen alive.
    KavriLoadingFollowsTracker::handOver(weak_from_this(), result);
}

void KavriOCRCompositeOverlay::cleanup() {
    // Stopped before the base cleanup, so the tracker link ends before the children are torn down.
    loadingFollowsTracker.stop();
    KavriCompositeOverlay::cleanup();
}

}  // namespace kavri
