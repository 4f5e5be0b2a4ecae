/*
 * Builds the session's shared bases first (motion, frame store, camera, tracking), then every step
 * service over them, each constructed after the services it takes. One RequestSender, the channel
 * itself, is passed to every step service. It then hands 22 step services to the broker in a fixed
 * order. The returned struct keeps only the objects that screens and the orchestrator reach. The
 * services built inline in a registerService call end up held by the broker alone.
 */
#include "services/KavriServiceComposition.hpp"

#include "networking/KavriWebSocketClientProtocol.hpp"
#include "services/KavriAdditionalDocumentImageCaptureService.hpp"
#include "services/KavriClassificationService.hpp"
#include "services/KavriDocumentDataInputService.hpp"
#include "services/KavriDocumentImageCaptureService.hpp"
#include "services/KavriDocumentImageConfirmationService.hpp"
#include "services/KavriDocumentInstructionsService.hpp"
#include "services/KavriFaceComparisonService.hpp"
#include "services/KavriFinishDocumentComponentService.hpp"
#include "services/KavriIdentSessionFinishService.hpp"
#include "services/KavriIdentSessionStartService.hpp"
#include "services/KavriInstructionsService.hpp"
#include "services/KavriLivenessDetectionService.hpp"
#include "services/KavriManualClassificationService.hpp"
#include "services/KavriOCRConfirmationService.hpp"
#include "services/KavriOCRService.hpp"
#include "services/KavriProcessFailedService.hpp"
#include "services/KavriProcessingDataService.hpp"
#include "services/KavriSecurityService.hpp"
#include "services/KavriSegmentationService.hpp"
#include "services/KavriServiceBroker.hpp"
#include "services/KavriStartDocumentComponentService.hpp"
#include "services/KavriTrackingConfirmationService.hpp"
#include "services/facetec_services/KavriFaceTecLivenessService.hpp"
#include "services/system/KavriBackgroundService.hpp"
#include "services/system/KavriCaptureService.hpp"
#include "services/system/KavriDataCenter.hpp"
#include "services/system/KavriMotionService.hpp"
#include "services/system/KavriTrackingService.hpp"
#include "tracker/KavriTracker.hpp"

namespace kavri {

KavriServiceComposition composeServices(KavriServiceBroker& broker,
                                        const std::shared_ptr<KavriWebSocketClientProtocol>& channel) {
    KavriServiceComposition c;
    c.motionService = std::make_shared<KavriMotionService>();
    c.dataCenter = std::make_shared<KavriDataCenter>();
    c.captureService = KavriCaptureService::make(c.dataCenter);
    // The tracking service gets a fresh KavriTracker of its own. Security, OCR and tracking
    // confirmation all receive this one instance, so they share its tracking state.
    c.trackingService = std::make_shared<KavriTrackingService>(std::make_shared<KavriTracker>(), c.dataCenter);

    // The same channel object, seen only as a RequestSender, so the step services can send
    // requests but get no other part of the client protocol.
    std::shared_ptr<RequestSender> sender = channel;
    c.startDocumentComponentService = std::make_shared<KavriStartDocumentComponentService>(sender);
    c.documentDataInputService = std::make_shared<KavriDocumentDataInputService>(sender);
    // The composition's documentImageCaptureService is the additional-document variant. The
    // front/back KavriDocumentImageCaptureService is a separate object, created at its
    // registration below.
    c.documentImageCaptureService =
        std::make_shared<KavriAdditionalDocumentImageCaptureService>(sender, c.dataCenter, c.captureService);
    // Confirmation is wired to the additional-document capture service, not to the front/back one
    // the broker holds.
    c.documentImageConfirmationService =
        std::make_shared<KavriDocumentImageConfirmationService>(sender, c.documentImageCaptureService);
    c.finishDocumentComponentService = std::make_shared<KavriFinishDocumentComponentService>(sender);
    c.segmentationService = std::make_shared<KavriSegmentationService>(sender, c.dataCenter, c.captureService);
    // Construction order is forced by the constructors: segmentation must exist before
    // classification, and both before security, manual classification, OCR and face comparison,
    // which take them.
    c.classificationService =
        std::make_shared<KavriClassificationService>(sender, c.segmentationService, c.captureService);
    c.securityService = std::make_shared<KavriSecurityService>(
        sender, c.dataCenter, c.segmentationService, c.classificationService, c.captureService, c.trackingService);
    c.manualClassificationService = std::make_shared<KavriManualClassificationService>(sender, c.classificationService);
    c.ocrService = std::make_shared<KavriOCRService>(sender, c.segmentationService, c.classificationService,
                                                     c.captureService, c.trackingService);
    c.ocrConfirmationService = std::make_shared<KavriOCRConfirmationService>(sender);
    c.faceComparisonService =
        std::make_shared<KavriFaceComparisonService>(sender, c.dataCenter, c.ocrService, c.captureService);
    c.livenessDetectionService =
        std::make_shared<KavriLivenessDetectionService>(sender, c.dataCenter, c.captureService);
    c.facetecLivenessService = std::make_shared<KavriFaceTecLivenessService>(sender, c.dataCenter);
    c.sessionStartService = std::make_shared<KavriIdentSessionStartService>(sender);
    // The background service takes the full channel and the broker itself rather than the sender.
    // It is not registered, so broker lookups never reach it.
    c.backgroundService = std::make_shared<KavriBackgroundService>(channel, broker);

    // Registration order is lookup priority. The session start service is checked first for every
    // command and state, and the process-failed service last.
    broker.registerService(c.sessionStartService);
    broker.registerService(c.segmentationService);
    broker.registerService(c.classificationService);
    broker.registerService(c.manualClassificationService);
    // This front/back capture service is registered before the additional-document one below. For
    // any command or state that both claim, this one wins.
    broker.registerService(std::make_shared<KavriDocumentImageCaptureService>(sender, c.segmentationService));
    broker.registerService(std::make_shared<KavriTrackingConfirmationService>(sender, c.segmentationService,
                                                                              c.captureService, c.trackingService));
    broker.registerService(c.ocrService);
    broker.registerService(c.faceComparisonService);
    broker.registerService(c.facetecLivenessService);
    broker.registerService(c.livenessDetectionService);
    broker.registerService(c.securityService);
    broker.registerService(std::make_shared<KavriProcessingDataService>(sender, c.captureService));
    broker.registerService(std::make_shared<KavriIdentSessionFinishService>(sender));
    broker.registerService(std::make_shared<KavriInstructionsService>(sender, c.securityService, c.captureService));
    broker.registerService(c.ocrConfirmationService);
    broker.registerService(c.startDocumentComponentService);
    broker.registerService(
        std::make_shared<KavriDocumentInstructionsService>(sender, c.securityService, c.captureService));
    broker.registerService(c.documentDataInputService);
    broker.registerService(c.documentImageCaptureService);
    broker.registerService(c.documentImageConfirmationService);
    broker.registerService(c.finishDocumentComponentService);
    broker.registerService(std::make_shared<KavriProcessFailedService>(sender));
    // Returned by value. The services kept here are also held by the broker, so they live as long
    // as either the composition or the broker keeps them.
    return c;
}

}  // namespace kavri
