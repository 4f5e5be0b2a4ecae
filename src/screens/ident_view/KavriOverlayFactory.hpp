/*
 * Declares the factory that the presenter calls to fill its state-to-overlay table. Every method
 * is virtual and returns a shared overlay, and every service argument uses the generic base
 * handle. A subclass can therefore replace the overlay of a single screen while the other screens
 * keep the default bodies. The concrete service types appear only in the implementation, where
 * each handle is downcast.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "networking/websockets/core/SessionState.hpp"
#include "platform/foundation/Geometry.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "screens/ident_view/design_info/CardDesignInfo.hpp"
#include "screens/ident_view/design_info/LivenessOrientation.hpp"
#include "services/ServiceState.hpp"

namespace kavri {

// Forward declaration is enough here, because Service only stores a shared_ptr to this type.
class KavriServiceBase;

/// Makes the overlays of the capture, selection, data, face and result screens that the
/// state-to-overlay table shows. Each operation stands for one screen class and takes that
/// class's arguments.
///
/// Called once per table row, on the main thread, while the presenter is built.
class KavriOverlayFactory {
public:
    using Overlay = std::shared_ptr<KavriOverlayView>;
    using Service = std::shared_ptr<KavriServiceBase>;

    // Virtual, so that deleting a subclass through a pointer to this base runs the subclass's own
    // destructor.
    virtual ~KavriOverlayFactory() = default;

    // Document selection and data screens.
    virtual Overlay instructionAdditionalDocument(Service startDocumentComponent);
    // Each Service argument must hold the concrete service the overlay needs; any other type
    // reaches the overlay as null.
    virtual Overlay documentDataInput(Service startDocumentComponent, Service documentDataInput);
    // The capture service is expected to be the additional-document capture service.
    virtual Overlay captureAdditionalDocument(Service startDocumentComponent, Service documentImageCapture);
    // Builds the same overlay class as the next two methods, but with two services.
    virtual Overlay previewAdditionalDocument(Service startDocumentComponent, Service documentImageCapture);
    // The third service must be the confirmation service; it selects the confirmation constructor
    // of the preview overlay.
    virtual Overlay previewAdditionalDocumentConfirmation(Service startDocumentComponent, Service documentImageCapture,
                                                          Service documentImageConfirmation);
    // The third service must be the finish service; it selects the success constructor of the same
    // preview overlay.
    virtual Overlay previewAdditionalDocumentSuccess(Service startDocumentComponent, Service documentImageCapture,
                                                     Service finishDocumentComponent);
    // Takes the automatic and manual classification services together.
    virtual Overlay classificationV2(Service classification, Service manualClassification);

    // Document capture screens.
    virtual Overlay flashlight();
    // sessionState marks which document side the card is for, and designInfo sets its layout.
    virtual Overlay ocrInstructionCard(SessionState sessionState, Service ocr, Service manualClassification,
                                       const std::string& fileOrUrlImage, const std::string& title,
                                       const std::string& message, const std::string& actionMessage,
                                       const CardDesignInfo& designInfo);
    // Has no Service argument, so this card is built from content and layout alone.
    virtual Overlay securityInstructionCard(const std::string& fileOrUrlImage, const std::string& title,
                                            const std::string& message, const std::string& actionMessage,
                                            const CardDesignInfo& designInfo);
    // sessionState tells the composite whether it runs for the front or the back segmentation.
    virtual Overlay segmentationComposite(Service segmentation, Service ocr, Service manualClassification,
                                          SessionState sessionState, const std::string& title,
                                          const std::string& message);
    // isOnlyUsedForClassification is forwarded to the preview card as given.
    virtual Overlay previewCardView(Service segmentation, bool isOnlyUsedForClassification,
                                    Service manualClassification);
    // normalFlowOverlay is an overlay already made, normally the segmentation composite for the
    // same side, and it becomes part of the new composite.
    virtual Overlay segmentationDocumentImageCapture(Service segmentation, Service manualClassification,
                                                     Overlay normalFlowOverlay);
    // sessionState picks front or back OCR, and the two strings are its title and message.
    virtual Overlay ocrComposite(Service ocr, Service manualClassification, SessionState sessionState,
                                 const std::string& title, const std::string& message);
    // Returns a new tracking card on each call, so every row that uses it gets its own object.
    virtual Overlay lastSuccessTrackingCard();
    // The OCR service comes first, then the confirmation service.
    virtual Overlay ocrConfirmation(Service ocr, Service ocrConfirmation);
    // The security service is cast and passed to the composite.
    virtual Overlay securityComposite(Service security);
    // Returns the analysing card made of a tracking card and a bottom message.
    virtual Overlay securityProcessingCard(Service security);

    // Face screens.
    virtual Overlay facetecInstructionComposite();
    // Takes no arguments.
    virtual Overlay selfieInstructionComposite();
    // The next three methods each take the face-comparison service.
    virtual Overlay frontalFaceComparisonComposite(Service faceComparison);
    // isShowLoading is forwarded to the manual preview unchanged.
    virtual Overlay selfiePreviewManual(Service faceComparison, bool isShowLoading);
    // Success screen for the face-comparison steps.
    virtual Overlay selfieSuccessComposite(Service faceComparison);
    // Takes no arguments.
    virtual Overlay livenessInstruction();
    // displayTime is in seconds, the same value the presenter uses as the row's expiry.
    virtual Overlay prepareLivenessFaceMask(LivenessOrientation orientation, double displayTime);
    // The orientation selects the left or right head turn.
    virtual Overlay livenessComposite(Service livenessDetection, LivenessOrientation orientation);
    // message is the text shown on the success screen.
    virtual Overlay livenessSuccess(const std::string& message);

    // The success card under a success screen.
    virtual Overlay successMessageBottomView(const std::string& message);

    // Result and finish screens.
    virtual Overlay resultProgress();
    // withResult and isProcessing set the kind of result shown, showButton sets whether its button
    // appears, and withText is the shown text.
    virtual Overlay result(bool withResult, bool showButton, const std::string& withText, bool isProcessing);
    // withResult is forwarded to the finish overlay.
    virtual Overlay finish(bool withResult);
};

}  // namespace kavri
