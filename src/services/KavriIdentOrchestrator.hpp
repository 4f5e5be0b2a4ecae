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
#include "services/KavriServiceComposition.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/ReasonItem.hpp"

namespace kavri {

class KavriServiceBroker;
class KavriSDKConfig;
class KavriThemeTables;
class ServiceStateActivationHandler;
struct CustomizationChanges;
struct ResourceChanges;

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

    /// Built on first use, never released; the session flow's hooks call this instance.
    static KavriIdentOrchestrator& shared();

    /// The process-wide objects a session reads and fills. An empty member means the shared
    /// instance (the style, animation and font tables for `theme`; a new WebSocket client for
    /// `channel`). Each must outlive the orchestrator.
    struct Collaborators {
        KavriServiceBroker* broker = nullptr;
        KavriSDKConfig* config = nullptr;
        KavriTextService* textService = nullptr;
        KavriThemeTables* theme = nullptr;
        /// The channel every step service sends through.
        std::shared_ptr<KavriWebSocketClientProtocol> channel;
        /// How the session's REST calls travel; empty means HTTPS.
        KavriRESTClient::Transport restTransport;
    };

    /// Builds every long-lived object of a session and registers the step services with the
    /// broker. The shared instance is the one the framework uses; tests build their own.
    explicit KavriIdentOrchestrator(Collaborators collaborators);
    KavriIdentOrchestrator();

    const std::string TAG = "IdentOrchestrator";
    const std::string CRASH_REPORT_SDK_VERSION_TAG_NAME = "SDK Version";

    // The session's values, written by the preparation.
    const std::string& token() const { return token_; }
    const std::string& shortname() const { return shortname_; }
    const std::string& session() const { return session_; }
    const std::shared_ptr<KavriRESTClient>& RESTClient() const { return RESTClient_; }
    /// Whole seconds since 1970 (UTC) at the start of the preparation.
    uint64_t startIdentTime() const { return startIdentTime_; }

    // The long-lived objects, read by the broker, the screens and the host.
    const std::shared_ptr<KavriWebSocketClientProtocol>& WSClient() const { return WSClient_; }
    const std::shared_ptr<KavriPriorityMessageQueue>& messageQueue() const { return messageQueue_; }
    /// The one document tracking service, shared by the security, OCR and tracking-confirmation
    /// steps.
    const std::shared_ptr<KavriTrackingService>& trackingService() const { return services_.trackingService; }
    const std::shared_ptr<KavriCaptureServiceProtocol>& captureService() const { return services_.captureService; }
    const std::shared_ptr<KavriStartDocumentComponentService>& startDocumentComponentService() const {
        return services_.startDocumentComponentService;
    }
    const std::shared_ptr<KavriDocumentDataInputService>& documentDataInputService() const {
        return services_.documentDataInputService;
    }
    /// The additional-document capture step; the front/back document image capture service is
    /// held by the broker alone.
    const std::shared_ptr<KavriAdditionalDocumentImageCaptureService>& documentImageCaptureService() const {
        return services_.documentImageCaptureService;
    }
    const std::shared_ptr<KavriDocumentImageConfirmationService>& documentImageConfirmationService() const {
        return services_.documentImageConfirmationService;
    }
    const std::shared_ptr<KavriFinishDocumentComponentService>& finishDocumentComponentService() const {
        return services_.finishDocumentComponentService;
    }
    const std::shared_ptr<KavriSegmentationService>& segmentationService() const {
        return services_.segmentationService;
    }
    const std::shared_ptr<KavriClassificationService>& classificationService() const {
        return services_.classificationService;
    }
    const std::shared_ptr<KavriSecurityService>& securityService() const { return services_.securityService; }
    const std::shared_ptr<KavriManualClassificationService>& manualClassificationService() const {
        return services_.manualClassificationService;
    }
    const std::shared_ptr<KavriOCRService>& ocrService() const { return services_.ocrService; }
    const std::shared_ptr<KavriOCRConfirmationService>& ocrConfirmationService() const {
        return services_.ocrConfirmationService;
    }
    const std::shared_ptr<KavriFaceComparisonService>& faceComparisonService() const {
        return services_.faceComparisonService;
    }
    const std::shared_ptr<KavriLivenessDetectionService>& livenessDetectionService() const {
        return services_.livenessDetectionService;
    }
    const std::shared_ptr<KavriFaceTecLivenessService>& facetecLivenessService() const {
        return services_.facetecLivenessService;
    }
    const std::shared_ptr<KavriDataCenter>& dataCenter() const { return services_.dataCenter; }
    const std::shared_ptr<KavriMotionService>& motionService() const { return services_.motionService; }
    const std::shared_ptr<KavriBackgroundService>& backgroundService() const { return services_.backgroundService; }
    /// Server customisation key -> feature it switches.
    const std::map<std::string, KavriSDKFeature>& featureKeyMap;

    // Preparation over REST. Every road ends in exactly one call of `completed`, on the main
    // queue: (true, "") once the resources are applied, (false, text) otherwise.
    void prepare(const std::string& token, const std::string& preferredLanguage, Completed completed);
    void processSettings(const nlohmann::json& settings);
    void finalizeWithPublicMessage(Completed completed);
    void makeStartCall(const std::string& preferredLanguage, Completed completed);
    ClientInfo getClientInfo() const;
    std::optional<std::string> getClientVersion() const;
    std::string getLocaleCode() const;

    // Server resources: every table back to its defaults, then the answer's changes applied.
    void getResources(const std::string& selectedCode, const std::string& preferredLanguage, Completed completed);
    void resetResources();
    void processCustomization(const nlohmann::json& dictionary);
    void processIntroData(const nlohmann::json& items);
    std::vector<std::string> getInitialAnimationUrlsLoading() const;

    // Session start and ends.
    void startProcess();
    /// Cancels the session on the user's behalf; does nothing once the server has ended it
    /// (finishProcess() ran), whose finish or failure screen then reports the result. The server
    /// hears of the cancel by the ABORT or, when that cannot leave on an open channel, by the REST
    /// cancel call, made once per session.
    void abortProcess(const std::optional<ReasonItem>& reason, bool needSendAPICancel);
    void finishProcess();
    void finalizeFinish(bool result);
    void shutDown();
    void logIdentDuration();

    /// The duration between two wall-clock readings in whole seconds as "mm:ss", the hours left
    /// out; a clock set back before the start reads as 00:00.
    static std::string identDuration(uint64_t fromSeconds, uint64_t toSeconds);
    /// The framework bundle's text for a failed start (also the failed session's message).
    static std::string startFailureText();

    KavriIdentOrchestrator(const KavriIdentOrchestrator&) = delete;
    KavriIdentOrchestrator& operator=(const KavriIdentOrchestrator&) = delete;

private:
    void installSessionFlowHooks();
    /// Gives the capture controllers, which sit below the router and the analytics glue, the
    /// router's camera-settings popup and the analytics events of the camera-access request.
    static void installCameraAccessHooks();
    void finalizeAbort(const std::optional<ReasonItem>& reason);
    void makeCancelCall(std::function<void(bool)> completed);
    /// The REST cancel call in place of an ABORT that will not reach the server, unless this
    /// session has made it already.
    void cancelInPlaceOfAbort();
    /// A new session begins for this side: the last one's server-ended mark and REST cancel go.
    void forgetSessionEnd();
    /// Ends the flow of a server that speaks a newer protocol major version.
    void upgradeNeeded();
    /// Drops every document picture and frame a session kept for its later steps (the frame
    /// store's read pictures, the segmentation's sides, the last sent picture).
    void forgetDocumentImages();
    void applyResources(const nlohmann::json& resources, Completed completed);
    void apply(const ResourceChanges& changes);
    void apply(const CustomizationChanges& changes);
    void logError(const std::string& line) const;
    std::string serverText(KavriTextService::Keys key) const;

    // The configuration and the texts are looked up when first used: the shared configuration
    // belongs to the entry object, whose creation reads the network settings.
    KavriSDKConfig& config() const;
    KavriTextService& textService() const;

    KavriServiceBroker& broker_;
    KavriSDKConfig* const config_;
    KavriTextService* const textService_;
    KavriThemeTables& theme_;

    std::string token_;
    std::string shortname_;
    std::string session_;
    const KavriRESTClient::Transport restTransport_;
    std::shared_ptr<KavriRESTClient> RESTClient_;
    std::shared_ptr<KavriWebSocketClientProtocol> WSClient_;
    std::shared_ptr<KavriPriorityMessageQueue> messageQueue_;
    uint64_t startIdentTime_ = 0;
    // From finishProcess() (the server named FINISHED or PROCESS_FAILED) until shutDown() (the
    // host is told the result) or the next prepare(), whichever comes first: the session's end is
    // the server's, and a user's abort no longer applies. A next session must never inherit it,
    // or its cancel would be ignored.
    bool endedByServer_ = false;
    // The session has made its REST cancel call (the caller's or the abort's own); cleared with
    // endedByServer_.
    bool cancelCallMade_ = false;
    KavriServiceComposition services_;
    std::shared_ptr<ServiceStateActivationHandler> upgradeNeededHandler;
};

}  // namespace kavri
