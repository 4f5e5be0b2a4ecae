#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "kavri/IntroItem.hpp"
#include "kavri/KavriSDKFeature.hpp"
#include "networking/KavriPriorityMessageQueue.hpp"
#include "networking/KavriRESTClient.hpp"
#include "networking/KavriWebSocketClient.hpp"
#include "networking/rest/ClientInfo.hpp"
#include "platform/foundation/Object.hpp"
#include "presentation/ReasonItem.hpp"

namespace kavri {

class KavriDataCenter;
class KavriCaptureServiceProtocol;
class KavriMotionService;
class KavriTrackingService;
class KavriBackgroundService;
class KavriServiceBase;
class ServiceStateActivationHandler;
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

/// The session controller. Its one process-wide instance owns every long-lived object of a
/// session (REST and WebSocket clients, message queue, frame store, camera, motion and tracking
/// services, background handling and one instance of every step service, registered with the
/// service broker in a fixed order) and runs a session from its REST preparation to its end.
///
/// Every operation runs on the main thread: the host's start, the REST completions, the
/// broker's dispatch and the screens' actions all arrive there. Nothing here is locked.
class KavriIdentOrchestrator : public platform::Object {
public:
    using Completed = std::function<void(bool success, const std::string& message)>;

    /// Built on first use, never released.
    static KavriIdentOrchestrator& shared();

    const std::string TAG = "IdentOrchestrator";
    const std::string CRASH_REPORT_SDK_VERSION_TAG_NAME = "SDK Version";

    std::string token;
    std::string shortname;
    std::string session;
    std::shared_ptr<KavriRESTClient> RESTClient;
    /// Settable so that a session can run over another channel implementation (tests script one).
    std::shared_ptr<KavriWebSocketClientProtocol> WSClient;
    std::shared_ptr<KavriPriorityMessageQueue> messageQueue;
    /// The one document tracking service, shared by the security, OCR and tracking-confirmation
    /// steps.
    std::shared_ptr<KavriTrackingService> trackingService;
    std::shared_ptr<KavriCaptureServiceProtocol> captureService;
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
    std::shared_ptr<KavriDataCenter> dataCenter;
    std::shared_ptr<KavriMotionService> motionService;
    std::shared_ptr<KavriBackgroundService> backgroundService;
    /// Server customisation key -> feature it switches.
    const std::map<std::string, KavriSDKFeature> featureKeyMap;
    /// Whole seconds since 1970 (UTC) at the start of the preparation.
    uint64_t startIdentTime = 0;

    // Preparation over REST. Every road ends in exactly one call of `completed`, on the main
    // queue: (true, "") once the resources are applied, (false, text) otherwise.
    void prepare(const std::string& token, const std::string& preferredLanguage, Completed completed);
    void processSettings(const nlohmann::json& settings);
    void finalizeWithPublicMessage(Completed completed);
    void makeStartCall(const std::string& preferredLanguage, Completed completed);
    ClientInfo getClientInfo() const;
    std::optional<std::string> getClientVersion() const;
    std::string getLocaleCode() const;

    // Server resources.
    void getResources(const std::string& selectedCode, const std::string& preferredLanguage, Completed completed);
    void resetResources();
    void processCustomization(const nlohmann::json& dictionary);
    void processIntroData(const nlohmann::json& items);
    std::vector<std::string> getInitialAnimationUrlsLoading() const;

    // Session start and ends.
    void startProcess();
    void abortProcess(const std::optional<ReasonItem>& reason, bool needSendAPICancel);
    void finishProcess();
    void finalizeFinish(bool result);
    void shutDown();
    void logIdentDuration();

    /// The framework bundle's text for a failed start (also the failed session's message).
    static std::string startFailureText();

    KavriIdentOrchestrator(const KavriIdentOrchestrator&) = delete;
    KavriIdentOrchestrator& operator=(const KavriIdentOrchestrator&) = delete;

private:
    KavriIdentOrchestrator();

    void finalizeAbort(const std::optional<ReasonItem>& reason);
    void makeCancelCall(std::function<void(bool)> completed);
    /// Ends the flow of a server that speaks a newer protocol major version.
    void upgradeNeeded();
    void applyResources(const nlohmann::json& resources, Completed completed);

    std::shared_ptr<ServiceStateActivationHandler> upgradeNeededHandler;
};

}  // namespace kavri
