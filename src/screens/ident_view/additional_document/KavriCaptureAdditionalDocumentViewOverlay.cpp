/*
 * Runs the capture step of an additional document. createView builds the base card with its bottom
 * view and hooks the bottom card's capture button to onTappedCaptureButton. onShow records
 * telemetry, starts a timed event, shapes the card hole for the document's kind, and fills the
 * bottom card and the hint bubble from server texts. A tap records two events and asks the capture
 * service for a preview. cleanup ends the timed event that onShow started.
 */
#include "screens/ident_view/additional_document/KavriCaptureAdditionalDocumentViewOverlay.hpp"

#include "screens/ident_view/additional_document/AdditionalDocumentScreens.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "services/KavriAdditionalDocumentImageCaptureService.hpp"
#include "services/KavriStartDocumentComponentService.hpp"
#include "services/KavriTelvane.hpp"
#include "theme/KavriAnimationAssets.hpp"

namespace kavri {

namespace {

// The same name opens the timer in onShow and closes it in cleanup, so changing it in one place
// only would leave the timer unmatched.
constexpr const char* timedEvent = "TS_Additional_Document screen";

}  // namespace

KavriCaptureAdditionalDocumentViewOverlay::KavriCaptureAdditionalDocumentViewOverlay(
    std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService,
    std::shared_ptr<KavriAdditionalDocumentImageCaptureService> documentImageCaptureService)
    : documentImageCaptureService(std::move(documentImageCaptureService)),
      startDocumentComponentService(std::move(startDocumentComponentService)) {}

std::shared_ptr<platform::View> KavriCaptureAdditionalDocumentViewOverlay::createView(const platform::Rect& frame) {
    // The base builds the card, the mask and the bottom card; bottomView is only usable after this
    // call.
    auto root = KavriBaseCardWithBottomViewOverlay::createView(frame);
    // Connected once per bottom card, so a screen shown twice still takes one frame per tap.
    if (bottomView && bottomView->captureButton) {
        OverlayLayouts::connect(*bottomView->captureButton, *this,
                                &KavriCaptureAdditionalDocumentViewOverlay::onTappedCaptureButton);
    }
    return root;
}

void KavriCaptureAdditionalDocumentViewOverlay::onShow(const std::shared_ptr<KavriServiceBase>&) {
    KavriTelvane::shared().recordEvent("Additional_Document screen shown");
    KavriTelvane::shared().startEvent(timedEvent);
    // Lays out first so the card's frame is settled before the hole is cut from it.
    if (view) view->layoutIfNeeded();
    // maskView is weak; if it is gone or is not a transparent card, no hole is shaped. Without the
    // start service the kind falls back to UNKNOWN.
    if (auto card = std::dynamic_pointer_cast<KavriTransparentCardView>(maskView.lock())) {
        AdditionalDocumentScreens::shapeHole(*card, startDocumentComponentService
                                                        ? startDocumentComponentService->documentComponentType()
                                                        : DocumentComponentType::UNKNOWN);
    }
    if (bottomView) {
        bottomView->setCaptureImageUrl(
            KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_capture_iamge_animationUrl_button));
        // The message and the hint are looked up by their key suffixes through documentText.
        bottomView->setMessage(AdditionalDocumentScreens::documentText(messageKey));
    }
    showBubbleMessage(AdditionalDocumentScreens::documentText(hintKey), true, true);
}

void KavriCaptureAdditionalDocumentViewOverlay::onTappedCaptureButton(platform::Object*) {
    KavriTelvane::shared().recordEvent("Additional_Document_Capture button");
    KavriTelvane::shared().recordEvent("Additional Document finished*");
    // Without a capture service the tap only records the events.
    if (documentImageCaptureService) documentImageCaptureService->previewPhoto();
}

void KavriCaptureAdditionalDocumentViewOverlay::cleanup() {
    // The base cleans up first; the timer is ended last.
    KavriBaseCardWithBottomViewOverlay::cleanup();
    KavriTelvane::shared().endEvent(timedEvent);
}

}  // namespace kavri
