#pragma once

#include <memory>

namespace kavri {

class KavriServiceBroker;
class KavriWebSocketClientProtocol;
class KavriDataCenter;
class KavriCaptureServiceProtocol;
class KavriMotionService;
class KavriTrackingService;
class KavriBackgroundService;
class KavriIdentSessionStartService;
class KavriStartDocumentComponentService;
class KavriDocumentDataInputService;
class KavriAdditionalDocumentImageCaptureService;
class KavriDocumentImageConfirmationService;
class KavriFinishDocumentComponentService;
class KavriSegmentationService;
class KavriClassificationService;
class KavriSecurityService;
class KavriManualClassificationService;
class KavriOCRService;
class KavriOCRConfirmationService;
class KavriFaceComparisonService;
class KavriLivenessDetectionService;
class KavriFaceTecLivenessService;

/// The long-lived objects of a session that the orchestrator keeps: the frame store, the camera,
/// motion and tracking services, background handling and the step services that screens reach.
/// The services that only the broker needs are held by the broker alone.
struct KavriServiceComposition {
    std::shared_ptr<KavriMotionService> motionService;
    std::shared_ptr<KavriDataCenter> dataCenter;
    std::shared_ptr<KavriCaptureServiceProtocol> captureService;
    /// The one document tracking service, shared by the security, OCR and tracking-confirmation
    /// steps.
    std::shared_ptr<KavriTrackingService> trackingService;
    std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService;
    std::shared_ptr<KavriDocumentDataInputService> documentDataInputService;
    /// The additional-document capture step; the front/back document image capture service is
    /// held by the broker alone.
    std::shared_ptr<KavriAdditionalDocumentImageCaptureService> documentImageCaptureService;
    std::shared_ptr<KavriDocumentImageConfirmationService> documentImageConfirmationService;
    std::shared_ptr<KavriFinishDocumentComponentService> finishDocumentComponentService;
    std::shared_ptr<KavriSegmentationService> segmentationService;
    std::shared_ptr<KavriClassificationService> classificationService;
    std::shared_ptr<KavriSecurityService> securityService;
    std::shared_ptr<KavriManualClassificationService> manualClassificationService;
    std::shared_ptr<KavriOCRService> ocrService;
    std::shared_ptr<KavriOCRConfirmationService> ocrConfirmationService;
    std::shared_ptr<KavriFaceComparisonService> faceComparisonService;
    std::shared_ptr<KavriLivenessDetectionService> livenessDetectionService;
    std::shared_ptr<KavriFaceTecLivenessService> facetecLivenessService;
    /// Its failure state means a server that speaks a newer protocol.
    std::shared_ptr<KavriIdentSessionStartService> sessionStartService;
    std::shared_ptr<KavriBackgroundService> backgroundService;
};

/// Builds every step service over one frame store, camera, tracking service and channel (each
/// service sends through `channel`) and registers the 22 step services with `broker` in their
/// fixed order, which decides every lookup: the first registered service that claims a command
/// or a state gets it. Called once per orchestrator, on the main thread.
KavriServiceComposition composeServices(KavriServiceBroker& broker,
                                        const std::shared_ptr<KavriWebSocketClientProtocol>& channel);

}  // namespace kavri
