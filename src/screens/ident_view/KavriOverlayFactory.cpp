/*
 * Builds each screen overlay from the generic service handles that the presenter passes in. Every
 * method downcasts each handle with dynamic_pointer_cast to the concrete service type its
 * overlay's constructor takes, then returns the new overlay as a shared pointer to the base
 * overlay type. A null handle, or a handle of another concrete type, becomes a null pointer of the
 * target type rather than an error, so the overlay is built with null. Texts, session states,
 * design info, flags and timings pass through unchanged. The methods keep no state, so each call
 * makes a fresh overlay object and the calls may come in any order.
 */
#include "screens/ident_view/KavriOverlayFactory.hpp"

#include "screens/finish/KavriFinishOverlay.hpp"
#include "screens/finish/KavriResultOverlay.hpp"
#include "screens/ident_view/KavriFlashlightOverlay.hpp"
#include "screens/ident_view/additional_document/KavriCaptureAdditionalDocumentViewOverlay.hpp"
#include "screens/ident_view/additional_document/KavriInstructionAdditionalDocumentViewOverlay.hpp"
#include "screens/ident_view/additional_document/KavriPreviewAdditionalDocumentViewOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriMessageBottomViewOverlay.hpp"
#include "screens/ident_view/classification/KavriClassificationV2Overlay.hpp"
#include "screens/ident_view/data_input/KavriDocumentDataInputOverlay.hpp"
#include "screens/ident_view/face/liveness/KavriHeadTurnOverlays.hpp"
#include "screens/ident_view/face/liveness/KavriLivenessInstructionViewOverlay.hpp"
#include "screens/ident_view/face/selfie/KavriFrontalFaceComparisonCompositeOverlay.hpp"
#include "screens/ident_view/face/selfie/KavriSelfieInstructionCompositeOverlayView.hpp"
#include "screens/ident_view/face/selfie/KavriSelfiePreviewManualOverlayView.hpp"
#include "screens/ident_view/face/selfie/KavriSelfieSuccessCompositeOverlayView.hpp"
#include "screens/ident_view/face/vendor/KavriFacetecInstructionCompositeOverlayView.hpp"
#include "screens/ident_view/ocr/KavriOCRCompositeOverlay.hpp"
#include "screens/ident_view/ocr/KavriOCRConfirmationOverlay.hpp"
#include "screens/ident_view/ocr/KavriOCRInstructionCardOverlay.hpp"
#include "screens/ident_view/ocr/KavriSecurityInstructionCardOverlay.hpp"
#include "screens/ident_view/security/KavriSecurityCompositeOverlay.hpp"
#include "screens/ident_view/security/KavriSecurityProcessingCardOverlay.hpp"
#include "screens/ident_view/segmentation/KavriPreviewCardViewOverlay.hpp"
#include "screens/ident_view/segmentation/KavriSegmentationCompositeOverlay.hpp"
#include "screens/ident_view/segmentation/KavriSegmentationDocumentImageCaptureComposite.hpp"
#include "screens/ident_view/tracking/KavriLastSuccessTrackingCardOverlay.hpp"
#include "services/KavriAdditionalDocumentImageCaptureService.hpp"
#include "services/KavriClassificationService.hpp"
#include "services/KavriDocumentDataInputService.hpp"
#include "services/KavriDocumentImageConfirmationService.hpp"
#include "services/KavriFaceComparisonService.hpp"
#include "services/KavriFinishDocumentComponentService.hpp"
#include "services/KavriLivenessDetectionService.hpp"
#include "services/KavriManualClassificationService.hpp"
#include "services/KavriOCRConfirmationService.hpp"
#include "services/KavriOCRService.hpp"
#include "services/KavriSecurityService.hpp"
#include "services/KavriSegmentationService.hpp"
#include "services/KavriServiceBase.hpp"
#include "services/KavriStartDocumentComponentService.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

namespace {

using Overlay = KavriOverlayFactory::Overlay;
using Service = KavriOverlayFactory::Service;

}  // namespace

// The one start-document service is all this instruction screen reads. Any other service type
// arrives at the overlay as null.
Overlay KavriOverlayFactory::instructionAdditionalDocument(Service startDocumentComponent) {
    return std::make_shared<KavriInstructionAdditionalDocumentViewOverlay>(
        std::dynamic_pointer_cast<KavriStartDocumentComponentService>(startDocumentComponent));
}
// Pairs the start-document service with the data-input service, in the order the overlay's
// constructor expects them.
Overlay KavriOverlayFactory::documentDataInput(Service startDocumentComponent, Service documentDataInput) {
    return std::make_shared<KavriDocumentDataInputOverlay>(
        std::dynamic_pointer_cast<KavriStartDocumentComponentService>(startDocumentComponent),
        std::dynamic_pointer_cast<KavriDocumentDataInputService>(documentDataInput));
}
// The capture screen gets the additional-document capture service, not the generic image-capture
// type. A handle of another class casts to null here.
Overlay KavriOverlayFactory::captureAdditionalDocument(Service startDocumentComponent, Service documentImageCapture) {
    return std::make_shared<KavriCaptureAdditionalDocumentViewOverlay>(
        std::dynamic_pointer_cast<KavriStartDocumentComponentService>(startDocumentComponent),
        std::dynamic_pointer_cast<KavriAdditionalDocumentImageCaptureService>(documentImageCapture));
}
// The two-service form of the preview overlay, used while capture waits for input. The next two
// methods build the same class through constructors that take a third service.
Overlay KavriOverlayFactory::previewAdditionalDocument(Service startDocumentComponent, Service documentImageCapture) {
    return std::make_shared<KavriPreviewAdditionalDocumentViewOverlay>(
        std::dynamic_pointer_cast<KavriStartDocumentComponentService>(startDocumentComponent),
        std::dynamic_pointer_cast<KavriAdditionalDocumentImageCaptureService>(documentImageCapture));
}
// Same preview class as above. Which constructor runs is chosen by the type of the third argument,
// here the confirmation service.
Overlay KavriOverlayFactory::previewAdditionalDocumentConfirmation(Service startDocumentComponent,
                                                                   Service documentImageCapture,
                                                                   Service documentImageConfirmation) {
    return std::make_shared<KavriPreviewAdditionalDocumentViewOverlay>(
        std::dynamic_pointer_cast<KavriStartDocumentComponentService>(startDocumentComponent),
        std::dynamic_pointer_cast<KavriAdditionalDocumentImageCaptureService>(documentImageCapture),
        std::dynamic_pointer_cast<KavriDocumentImageConfirmationService>(documentImageConfirmation));
}
// Same preview class again. The third argument is the finish service, so overload resolution picks
// a different constructor from the confirmation variant.
Overlay KavriOverlayFactory::previewAdditionalDocumentSuccess(Service startDocumentComponent,
                                                              Service documentImageCapture,
                                                              Service finishDocumentComponent) {
    return std::make_shared<KavriPreviewAdditionalDocumentViewOverlay>(
        std::dynamic_pointer_cast<KavriStartDocumentComponentService>(startDocumentComponent),
        std::dynamic_pointer_cast<KavriAdditionalDocumentImageCaptureService>(documentImageCapture),
        std::dynamic_pointer_cast<KavriFinishDocumentComponentService>(finishDocumentComponent));
}
// Automatic and manual classification are handed over together, so the screen can use both.
Overlay KavriOverlayFactory::classificationV2(Service classification, Service manualClassification) {
    return std::make_shared<KavriClassificationV2Overlay>(
        std::dynamic_pointer_cast<KavriClassificationService>(classification),
        std::dynamic_pointer_cast<KavriManualClassificationService>(manualClassification));
}
// No arguments are passed, so the overlay's camera and animation sources stay at their nullptr
// defaults. Per its declaration, it then uses the orchestrator's capture service and the theme's
// torch animation.
Overlay KavriOverlayFactory::flashlight() {
    return std::make_shared<KavriFlashlightOverlay>();
}
// The sessionState argument tells the card which side it stands for; the presenter passes
// SHOW_FRONT_OCR_INSTRUCTION or SHOW_BACK_OCR_INSTRUCTION. The image, texts and design info are
// forwarded as given.
Overlay KavriOverlayFactory::ocrInstructionCard(SessionState sessionState, Service ocr, Service manualClassification,
                                                const std::string& fileOrUrlImage, const std::string& title,
                                                const std::string& message, const std::string& actionMessage,
                                                const CardDesignInfo& designInfo) {
    // Only the two service handles are cast. Everything else reaches the card unchanged.
    return std::make_shared<KavriOCRInstructionCardOverlay>(
        sessionState, std::dynamic_pointer_cast<KavriOCRService>(ocr),
        std::dynamic_pointer_cast<KavriManualClassificationService>(manualClassification), fileOrUrlImage, title,
        message, actionMessage, designInfo);
}
// This card takes no service at all, only content and layout, so it does not follow any service's
// state.
Overlay KavriOverlayFactory::securityInstructionCard(const std::string& fileOrUrlImage, const std::string& title,
                                                     const std::string& message, const std::string& actionMessage,
                                                     const CardDesignInfo& designInfo) {
    return std::make_shared<KavriSecurityInstructionCardOverlay>(fileOrUrlImage, title, message, actionMessage,
                                                                 designInfo);
}
// The presenter keeps the result of this call and wraps that same object again through
// segmentationDocumentImageCapture. The returned object is therefore shared by two table rows.
Overlay KavriOverlayFactory::segmentationComposite(Service segmentation, Service ocr, Service manualClassification,
                                                   SessionState sessionState, const std::string& title,
                                                   const std::string& message) {
    return std::make_shared<KavriSegmentationCompositeOverlay>(
        std::dynamic_pointer_cast<KavriSegmentationService>(segmentation),
        std::dynamic_pointer_cast<KavriOCRService>(ocr),
        std::dynamic_pointer_cast<KavriManualClassificationService>(manualClassification), sessionState, title,
        message);
}
// The flag is forwarded as given; the presenter always passes false for it.
Overlay KavriOverlayFactory::previewCardView(Service segmentation, bool isOnlyUsedForClassification,
                                             Service manualClassification) {
    return std::make_shared<KavriPreviewCardViewOverlay>(
        std::dynamic_pointer_cast<KavriSegmentationService>(segmentation), isOnlyUsedForClassification,
        std::dynamic_pointer_cast<KavriManualClassificationService>(manualClassification));
}
// The overlay parameter is taken by value and moved into the composite, so the caller's own handle
// still points to the overlay afterwards.
Overlay KavriOverlayFactory::segmentationDocumentImageCapture(Service segmentation, Service manualClassification,
                                                              Overlay normalFlowOverlay) {
    return std::make_shared<KavriSegmentationDocumentImageCaptureComposite>(
        std::dynamic_pointer_cast<KavriSegmentationService>(segmentation),
        std::dynamic_pointer_cast<KavriManualClassificationService>(manualClassification),
        std::move(normalFlowOverlay));
}
Overlay KavriOverlayFactory::ocrComposite(Service ocr, Service manualClassification, SessionState sessionState,
                                          const std::string& title, const std::string& message) {
    return std::make_shared<KavriOCRCompositeOverlay>(
        std::dynamic_pointer_cast<KavriOCRService>(ocr),
        std::dynamic_pointer_cast<KavriManualClassificationService>(manualClassification), sessionState, title,
        message);
}
// Takes no service, so nothing service-specific is handed to this card.
Overlay KavriOverlayFactory::lastSuccessTrackingCard() {
    return std::make_shared<KavriLastSuccessTrackingCardOverlay>();
}
// The OCR service comes first and the confirmation service second, matching the overlay
// constructor's order.
Overlay KavriOverlayFactory::ocrConfirmation(Service ocr, Service ocrConfirmation) {
    return std::make_shared<KavriOCRConfirmationOverlay>(
        std::dynamic_pointer_cast<KavriOCRService>(ocr),
        std::dynamic_pointer_cast<KavriOCRConfirmationService>(ocrConfirmation));
}
// The single security service is cast and passed through, with nothing else added.
Overlay KavriOverlayFactory::securityComposite(Service security) {
    return std::make_shared<KavriSecurityCompositeOverlay>(std::dynamic_pointer_cast<KavriSecurityService>(security));
}
// The analysing text is looked up in KavriTextService once, when this method runs, and stored in a
// new bottom-message card. A fresh tracking card is built beside it for each call.
Overlay KavriOverlayFactory::securityProcessingCard(Service) {
    // The analysing card does not follow its service: the presenter replaces it.
    return std::make_shared<KavriSecurityProcessingCardOverlay>(
        std::make_shared<KavriLastSuccessTrackingCardOverlay>(),
        std::make_shared<KavriMessageBottomViewOverlay>(KavriTextService::shared().text(
            KavriTextService::Keys::kavri_platform_securityfeature_analyzing_v4_title)));
}
// No service is passed; the screen is built with default arguments only.
Overlay KavriOverlayFactory::facetecInstructionComposite() {
    return std::make_shared<KavriFacetecInstructionCompositeOverlayView>();
}
// Like the vendor instruction above, this selfie instruction takes no service.
Overlay KavriOverlayFactory::selfieInstructionComposite() {
    return std::make_shared<KavriSelfieInstructionCompositeOverlayView>();
}
// The next three methods all cast to the face-comparison service and differ only in the overlay
// class they build.
Overlay KavriOverlayFactory::frontalFaceComparisonComposite(Service faceComparison) {
    return std::make_shared<KavriFrontalFaceComparisonCompositeOverlay>(
        std::dynamic_pointer_cast<KavriFaceComparisonService>(faceComparison));
}
// isShowLoading is forwarded as is; the presenter passes false.
Overlay KavriOverlayFactory::selfiePreviewManual(Service faceComparison, bool isShowLoading) {
    return std::make_shared<KavriSelfiePreviewManualOverlayView>(
        std::dynamic_pointer_cast<KavriFaceComparisonService>(faceComparison), isShowLoading);
}
// Same face-comparison cast as above, for the success screen.
Overlay KavriOverlayFactory::selfieSuccessComposite(Service faceComparison) {
    return std::make_shared<KavriSelfieSuccessCompositeOverlayView>(
        std::dynamic_pointer_cast<KavriFaceComparisonService>(faceComparison));
}
// The liveness instruction screen has no service or content arguments.
Overlay KavriOverlayFactory::livenessInstruction() {
    return std::make_shared<KavriLivenessInstructionViewOverlay>();
}
// displayTime is handed to the mask overlay unchanged. The presenter passes the same value as the
// row's expiry.
Overlay KavriOverlayFactory::prepareLivenessFaceMask(LivenessOrientation orientation, double displayTime) {
    return std::make_shared<KavriPrepareLivenessFaceMaskViewV2Overlay>(orientation, displayTime);
}
// The orientation chooses between the left-turn and right-turn versions of the same composite
// class.
Overlay KavriOverlayFactory::livenessComposite(Service livenessDetection, LivenessOrientation orientation) {
    return std::make_shared<KavriLivenessCompositeOverlay>(
        std::dynamic_pointer_cast<KavriLivenessDetectionService>(livenessDetection), orientation);
}
// The message is passed to the overlay as given.
Overlay KavriOverlayFactory::livenessSuccess(const std::string& message) {
    return std::make_shared<KavriLivenessSuccessViewOverlay>(message);
}
// Used under the OCR and security success rows, each time with the text for that step.
Overlay KavriOverlayFactory::successMessageBottomView(const std::string& message) {
    return std::make_shared<KavriSuccessMessageBottomViewOverlay>(message);
}
// Takes no arguments; the presenter shows it when liveness stops.
Overlay KavriOverlayFactory::resultProgress() {
    return std::make_shared<KavriResultProgressOverlay>();
}
// All four flags and the text go to the result overlay in the order they are declared.
Overlay KavriOverlayFactory::result(bool withResult, bool showButton, const std::string& withText, bool isProcessing) {
    return std::make_shared<KavriResultOverlay>(withResult, showButton, withText, isProcessing);
}
// withResult is the only input; the presenter passes true.
Overlay KavriOverlayFactory::finish(bool withResult) {
    return std::make_shared<KavriFinishOverlay>(withResult);
}

}  // namespace kavri
