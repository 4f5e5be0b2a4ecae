#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "networking/websockets/core/SessionState.hpp"
#include "platform/camera/PreviewSurface.hpp"
#include "platform/dispatch/Mutex.hpp"
#include "platform/ui/View.hpp"
#include "screens/ident_view/KavriOverlayFactory.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayPresenting.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "screens/ident_view/message/KavriConfirmationMessageOverlay.hpp"
#include "screens/ident_view/message/KavriMessageOverlay.hpp"
#include "services/ServiceState.hpp"
#include "services/ServiceStateObserver.hpp"
#include "services/SessionStateObserver.hpp"

namespace kavri {

class KavriServiceBase;
class KavriServiceBroker;

/// One cell of the state-to-overlay table. Copies name the same overlay object.
struct OverlayEntry {
    std::shared_ptr<KavriOverlayView> overlay;
    /// While a blocking entry is on screen no other overlay replaces it.
    bool blocking = false;
    /// Seconds after showing when the overlay is taken off; 0 or less: it stays.
    double expiring = 0;
};

/// The overlay engine of the identification screen. It follows the broker's session state (which
/// names the active step service) and that service's own state, finds the overlay of the pair in
/// its table, and shows overlays one at a time through a token queue on the main queue: a
/// blocking overlay stays until its expiry or until it removes itself.
///
/// Every overlay of the table is built once, when the presenter is made (after the session's
/// preparation, so the texts, animations and settings of that moment apply).
///
/// Threads: update(key) runs on the broker's thread, update(key, service) on the thread where
/// the service changed state; both read the active service and session as one snapshot under a
/// mutex. Everything that touches views, the queue, the active entry and the timers runs on the
/// main queue. Delayed work holds the presenter weakly.
class KavriOverlayMultiPresenter : public SessionStateObserver,
                                   public KavriOverlayPresenting,
                                   public std::enable_shared_from_this<KavriOverlayMultiPresenter> {
public:
    /// The step services the table hands to its overlays.
    struct StepServices {
        std::shared_ptr<KavriServiceBase> startDocumentComponentService, documentDataInputService,
            documentImageCaptureService, documentImageConfirmationService, finishDocumentComponentService,
            segmentationService, classificationService, manualClassificationService, ocrService, ocrConfirmationService,
            faceComparisonService, livenessDetectionService, securityService;
        /// The services of the shared orchestrator.
        static StepServices ofOrchestrator();
    };

    struct Environment {
        KavriServiceBroker* broker = nullptr;  // the shared broker when null
        StepServices services;
        std::shared_ptr<KavriOverlayFactory> factory;  // the default factory when null
        /// Starts the camera with its preview on the screen's surface (beneath the overlays), once
        /// there is a container.
        std::function<void(const std::shared_ptr<platform::PreviewSurface>& surface)> startCamera;
        /// Liveness preparation time in milliseconds (the configuration's value when absent).
        std::optional<int64_t> livenessTurningFaceWaitingTime;
        /// The message layers (new ones with the shared broker and orchestrator when null).
        std::shared_ptr<KavriMessageOverlay> messageOverlay;
        std::shared_ptr<KavriConfirmationMessageOverlay> confirmationMessageOverlay;
    };

    /// A presenter on the shared broker and orchestrator, registered as a session-state observer.
    static std::shared_ptr<KavriOverlayMultiPresenter> make();
    static std::shared_ptr<KavriOverlayMultiPresenter> make(Environment environment);
    ~KavriOverlayMultiPresenter() override;

    /// Keeps the container (weakly), queues the progress overlay and starts the camera on
    /// `previewSurface` (the screen owns it; without one the camera runs without a preview).
    void configure(const std::shared_ptr<platform::View>& forView,
                   const std::shared_ptr<platform::PreviewSurface>& previewSurface = nullptr);
    /// The session state changed: the service that claims it becomes the active one.
    void update(const SessionState& key) override;
    /// A service changed its own state.
    void update(ServiceState key, const std::shared_ptr<KavriServiceBase>& service);
    void removeOverlay(const std::shared_ptr<KavriOverlayView>& overlay) override;
    /// Stops following the session and the services; queued tokens and armed timers still run.
    void shutdown();

    /// Told of every overlay of the table that a presenter switches to, with its row, at the
    /// moment of the switch (the progress overlay has no row and is not told). For hosts and
    /// tools that follow the screens; one for the process, none by default. Called on the main
    /// queue; set it before a session starts.
    using RowObserver = std::function<void(SessionState sessionState, ServiceState serviceState)>;
    static void setRowObserver(RowObserver observer);

    /// The table entry of a pair, if any.
    std::optional<OverlayEntry> entryFor(SessionState sessionState, ServiceState serviceState) const;
    const std::map<SessionState, std::map<ServiceState, OverlayEntry>>& table() const {
        return sessionsAndServiceStateOverlays;
    }
    /// Main queue only.
    const std::optional<OverlayEntry>& activeEntry() const { return activeOverlayEntry; }
    size_t waitingTokenCount() const { return overlayTokensToProcess.size(); }
    const std::shared_ptr<KavriMessageOverlay>& feedbackLayer() const { return messageOverlay; }
    const std::shared_ptr<KavriConfirmationMessageOverlay>& confirmationLayer() const {
        return confirmationMessageOverlay;
    }

private:
    struct Token {
        OverlayEntry overlayEntry;
        std::shared_ptr<KavriServiceBase> service;
    };
    class Conductor;

    explicit KavriOverlayMultiPresenter(Environment environment);
    void registerOverlays();
    void registerOverlayFor(SessionState sessionState, ServiceState serviceState,
                            const std::shared_ptr<KavriOverlayView>& overlay, bool blocking, double expiring);
    void displayOverlay(const OverlayEntry& entry, const std::shared_ptr<KavriServiceBase>& service);
    void processOverlayQueue();
    void removeActiveOverlay();
    void removeKeptOverlay();
    void armExpiry(const OverlayEntry& entry);
    /// Tells the row observer, if any, which row `overlay` belongs to.
    void tellRowObserver(const std::shared_ptr<KavriOverlayView>& overlay) const;
    void observeMessages();
    void showNewMessageView(const std::shared_ptr<platform::Object>& object);
    void hideMessageView();
    void showUserFeedbackMessage(const std::shared_ptr<Message>& message);
    void showConfirmMessage(const std::shared_ptr<ConfirmMessage>& message);
    /// Takes a message layer off the screen and cleans it up, if it is on screen.
    static void removeLayer(KavriOverlayView& layer);

    Environment environment_;
    KavriServiceBroker& broker_;
    std::weak_ptr<platform::View> view;
    std::shared_ptr<KavriMessageOverlay> messageOverlay;
    std::shared_ptr<KavriConfirmationMessageOverlay> confirmationMessageOverlay;

    mutable platform::Mutex activeMutex_;  // guards activeService and activeSession together
    std::shared_ptr<KavriServiceBase> activeService GUARDED_BY(activeMutex_);
    SessionState activeSession GUARDED_BY(activeMutex_) = SessionState::NONE;

    std::map<SessionState, std::map<ServiceState, OverlayEntry>> sessionsAndServiceStateOverlays;
    std::mutex conductorsMutex_;
    std::map<std::string, std::shared_ptr<Conductor>> observingConductors;

    // Main queue only.
    std::deque<Token> overlayTokensToProcess;
    std::optional<OverlayEntry> activeOverlayEntry;
    uint64_t showCount_ = 0;                         // counts showings, so that an expiry acts only on its own
    std::shared_ptr<KavriOverlayView> keptOverlay_;  // left under the next overlay by the keep rule
};

}  // namespace kavri
