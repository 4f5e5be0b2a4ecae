/*
 * Shows one overlay at a time over the camera view, chosen by the pair of the broker's session
 * state and the active service's own state. make() builds the presenter, registers it with the
 * broker, subscribes it to message notifications and fills the table from the factory. configure()
 * then gives it the container view, queues a progress overlay and starts the camera. Session
 * updates pick the active service and attach one Conductor per service name; the Conductor
 * forwards that service's state changes, and changes from any other service are dropped. Overlays
 * are queued as tokens on the main queue and shown in order, with blocking entries holding the
 * queue, while server messages and questions are kept as separate layers above them.
 */
#include "screens/ident_view/KavriOverlayMultiPresenter.hpp"

#include "basics/AppLog.hpp"
#include "basics/KavriNotificationCenter.hpp"
#include "basics/ServerDelay.hpp"
#include "kavri/KavriSDK.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "screens/ident_view/base_overlay/KavriAbortOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriCompositeOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriProgressOverlay.hpp"
#include "screens/ident_view/message/MessageTexts.hpp"
#include "services/KavriAdditionalDocumentImageCaptureService.hpp"
#include "services/KavriClassificationService.hpp"
#include "services/KavriDocumentDataInputService.hpp"
#include "services/KavriDocumentImageConfirmationService.hpp"
#include "services/KavriFaceComparisonService.hpp"
#include "services/KavriFinishDocumentComponentService.hpp"
#include "services/KavriIdentOrchestrator.hpp"
#include "services/KavriLivenessDetectionService.hpp"
#include "services/KavriManualClassificationService.hpp"
#include "services/KavriOCRConfirmationService.hpp"
#include "services/KavriOCRService.hpp"
#include "services/KavriSecurityService.hpp"
#include "services/KavriSegmentationService.hpp"
#include "services/KavriServiceBroker.hpp"
#include "services/KavriStartDocumentComponentService.hpp"
#include "services/system/KavriCaptureService.hpp"
#include "services/system/KavriTrackingService.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

namespace {

// Component tag for every log line this presenter writes.
constexpr std::string_view kOverlayMultiPresenterComponent = "MultiPresenter";

// A framework key's text: the server text under its dotted form, else the key itself.
std::string overlayMultiPresenterText(std::string key) {
    std::string dotted = key;
    for (auto& c : dotted) {
        if (c == '_') c = '.';
    }
    return KavriTextService::shared().text(dotted, key);
}

// An asset missing from the theme gives an empty string, and that empty string is what the
// instruction cards receive as their image.
std::string anim(AssetAnimationKey key) {
    return KavriAnimationAssets::asset(key).value_or("");
}

// Makes a new abort overlay on each call. Each row thus owns its own close object, which keeps
// overlay identity unique per row for tellRowObserver.
std::shared_ptr<KavriOverlayView> close() {
    return std::make_shared<KavriAbortOverlay>();
}

// Children are added to the builder in the order listed, and one composite is built from all of
// them.
std::shared_ptr<KavriOverlayView> composite(std::initializer_list<std::shared_ptr<KavriOverlayView>> children) {
    KavriCompositeOverlayBuilder builder;
    for (const auto& child : children) builder.add(child);
    return builder.build();
}

// The live preview under the overlays, and the tracker on the camera's grayscale planes (the
// reading and security steps follow the document through it).
void startCameraOfOrchestrator(const std::shared_ptr<platform::PreviewSurface>& surface) {
    // Either service may be absent; each one is started only if it exists. Capture is switched to
    // video mode before it starts streaming to the surface.
    auto& orchestrator = KavriIdentOrchestrator::shared();
    if (orchestrator.captureService()) {
        orchestrator.captureService()->switchMode(ImageResolutionMode::video);
        orchestrator.captureService()->start(surface);
    }
    if (orchestrator.trackingService()) orchestrator.trackingService()->start();
}

// Guards the row observer, which is one static shared by every presenter in the process.
std::mutex rowObserverMutex;
KavriOverlayMultiPresenter::RowObserver& rowObserver() {
    static KavriOverlayMultiPresenter::RowObserver observer;
    return observer;
}

}  // namespace

/// Follows one service's own state for the presenter, from the first time the service becomes
/// active. Holds the presenter weakly: the service's observer list must not keep it alive.
class KavriOverlayMultiPresenter::Conductor : public ServiceStateObserver {
public:
    // Keeps its own service, so that state updates reach the presenter together with the service
    // that sent them.
    Conductor(std::weak_ptr<KavriOverlayMultiPresenter> presenter, std::shared_ptr<KavriServiceBase> service)
        : presenter(std::move(presenter)), service(std::move(service)) {}
    // Once the presenter is gone the lock fails and the update is dropped without any other
    // effect.
    void update(const ServiceState& key) override {
        if (auto owner = presenter.lock()) owner->update(key, service);
    }
    const std::weak_ptr<KavriOverlayMultiPresenter> presenter;
    const std::shared_ptr<KavriServiceBase> service;
};

// Brace initialisation fills StepServices in field order, so this list must keep the same order as
// the struct's fields.
KavriOverlayMultiPresenter::StepServices KavriOverlayMultiPresenter::StepServices::ofOrchestrator() {
    auto& orch = KavriIdentOrchestrator::shared();
    return {orch.startDocumentComponentService(),
            orch.documentDataInputService(),
            orch.documentImageCaptureService(),
            orch.documentImageConfirmationService(),
            orch.finishDocumentComponentService(),
            orch.segmentationService(),
            orch.classificationService(),
            orch.manualClassificationService(),
            orch.ocrService(),
            orch.ocrConfirmationService(),
            orch.faceComparisonService(),
            orch.livenessDetectionService(),
            orch.securityService()};
}

// The default wiring uses the orchestrator's services and starts its camera, and leaves the other
// environment fields unset.
std::shared_ptr<KavriOverlayMultiPresenter> KavriOverlayMultiPresenter::make() {
    Environment environment;
    environment.services = StepServices::ofOrchestrator();
    environment.startCamera = startCameraOfOrchestrator;
    return make(std::move(environment));
}

// These steps need weak_from_this, which works only once a shared_ptr owns the object. That is why
// they run here and not in the constructor.
std::shared_ptr<KavriOverlayMultiPresenter> KavriOverlayMultiPresenter::make(Environment environment) {
    auto presenter =
        std::shared_ptr<KavriOverlayMultiPresenter>(new KavriOverlayMultiPresenter(std::move(environment)));
    presenter->broker_.addObserver(presenter);
    presenter->observeMessages();
    presenter->registerOverlays();
    return presenter;
}

// The broker, the message layer and the confirmation layer come from the environment when given,
// else the shared broker and new layers are used.
KavriOverlayMultiPresenter::KavriOverlayMultiPresenter(Environment environment)
    : environment_(std::move(environment)),
      broker_(environment_.broker ? *environment_.broker : KavriServiceBroker::shared()),
      messageOverlay(environment_.messageOverlay ? environment_.messageOverlay
                                                 : std::make_shared<KavriMessageOverlay>()),
      confirmationMessageOverlay(environment_.confirmationMessageOverlay
                                     ? environment_.confirmationMessageOverlay
                                     : std::make_shared<KavriConfirmationMessageOverlay>()) {
    // Without a given factory, the base factory with its default overlays is used.
    if (!environment_.factory) environment_.factory = std::make_shared<KavriOverlayFactory>();
}

// The notification observers are keyed by this, so the presenter's address removes both of them.
// After shutdown() the conductor map is empty and the loop does nothing.
KavriOverlayMultiPresenter::~KavriOverlayMultiPresenter() {
    KavriNotificationCenter::shared().removeObserver(this);
    for (const auto& [name, conductor] : observingConductors) conductor->service->removeObserver(conductor);
}

// Registering the same pair again overwrites the earlier entry. The weak back-link lets an overlay
// reach its presenter without keeping it alive.
void KavriOverlayMultiPresenter::registerOverlayFor(SessionState sessionState, ServiceState serviceState,
                                                    const std::shared_ptr<KavriOverlayView>& overlay, bool blocking,
                                                    double expiring) {
    overlay->presenter = weak_from_this();
    sessionsAndServiceStateOverlays[sessionState][serviceState] = OverlayEntry{overlay, blocking, expiring};
}

// reg defaults to a non-blocking entry with no expiry. Rows that pass true for blocking hold the
// queue until their expiry, or until removeOverlay when the expiry is 0.
void KavriOverlayMultiPresenter::registerOverlays() {
    using SS = SessionState;
    using VS = ServiceState;
    auto& f = *environment_.factory;
    const auto& s = environment_.services;
    // The environment's waiting time overrides the SDK config. The converted value w is used both
    // as the mask's display time and as the expiry of the prepare rows.
    const double w = ServerDelay::seconds(environment_.livenessTurningFaceWaitingTime.value_or(
        KavriSDK::shared().config().getLivenessTurningFaceWaitingTime()));
    auto reg = [this](SS session, VS service, std::shared_ptr<KavriOverlayView> overlay, bool blocking = false,
                      double expiring = 0) { registerOverlayFor(session, service, overlay, blocking, expiring); };

    reg(SS::START_DOCUMENT_COMPONENT, VS::STARTED, close());
    reg(SS::SHOW_DOCUMENT_INSTRUCTION, VS::STARTED,
        composite({f.instructionAdditionalDocument(s.startDocumentComponentService), close()}));
    reg(SS::SHOW_DOCUMENT_INSTRUCTION, VS::RUNNING, close());
    reg(SS::SUBMIT_DOCUMENT_DATA_INPUT, VS::STARTED,
        composite({f.documentDataInput(s.startDocumentComponentService, s.documentDataInputService), close()}));
    reg(SS::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE, VS::STARTED,
        composite({f.captureAdditionalDocument(s.startDocumentComponentService, s.documentImageCaptureService),
                   f.flashlight(), close()}));
    reg(SS::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE, VS::WAITING_FOR_INPUT,
        composite(
            {f.previewAdditionalDocument(s.startDocumentComponentService, s.documentImageCaptureService), close()}));
    reg(SS::DOCUMENT_IMAGE_CONFIRMATION, VS::STARTED,
        composite(
            {f.previewAdditionalDocumentConfirmation(s.startDocumentComponentService, s.documentImageCaptureService,
                                                     s.documentImageConfirmationService),
             close()}));
    // Blocking with a 3 second expiry: any overlay queued behind it waits until the timer removes
    // it.
    reg(SS::FINISH_DOCUMENT_COMPONENT, VS::SUCCESS,
        composite({f.previewAdditionalDocumentSuccess(s.startDocumentComponentService, s.documentImageCaptureService,
                                                      s.finishDocumentComponentService)}),
        true, 3.0);
    reg(SS::SHOW_FRONT_OCR_INSTRUCTION, VS::STARTED,
        composite(
            {f.ocrInstructionCard(SS::SHOW_FRONT_OCR_INSTRUCTION, s.ocrService, s.manualClassificationService,
                                  anim(AssetAnimationKey::kavri_platform_ocr_instruction_animationUrl_front),
                                  overlayMultiPresenterText("kavri_platform_ocr_v4_instruction_frontside_title"),
                                  overlayMultiPresenterText("kavri_platform_ocr_v4_instruction_frontside_message"),
                                  overlayMultiPresenterText("kavri_platform_ocr_v4_instruction_frontside_okButton"),
                                  {{222, 140}, {670, 444}, {77, 104}}),
             close()}));
    reg(SS::FRONT_MANUAL_CLASSIFICATION, VS::STARTED,
        composite({f.classificationV2(s.classificationService, s.manualClassificationService), close()}));
    reg(SS::FRONT_MANUAL_CLASSIFICATION, VS::RUNNING, close());
    // This object is registered as the FRONT_SEGMENTATION running row and is also wrapped inside
    // the front capture composite, so both steps drive the same instance.
    auto segmentationFront = f.segmentationComposite(
        s.segmentationService, s.ocrService, s.manualClassificationService, SS::FRONT_SEGMENTATION,
        overlayMultiPresenterText("kavri_platform_ocr_v4_instruction_frontside_title"),
        overlayMultiPresenterText("kavri_platform_ocr_v2_frontside_initial"));
    reg(SS::FRONT_SEGMENTATION, VS::RUNNING, segmentationFront);
    reg(SS::FRONT_SEGMENTATION, VS::WAITING_FOR_INPUT,
        composite({f.previewCardView(s.segmentationService, false, s.manualClassificationService), close()}));
    reg(SS::FRONT_DOCUMENT_IMAGE_CAPTURE, VS::STARTED,
        f.segmentationDocumentImageCapture(s.segmentationService, s.manualClassificationService, segmentationFront));
    reg(SS::SHOW_BACK_OCR_INSTRUCTION, VS::STARTED,
        composite(
            {f.ocrInstructionCard(SS::SHOW_BACK_OCR_INSTRUCTION, s.ocrService, s.manualClassificationService,
                                  anim(AssetAnimationKey::kavri_platform_ocr_instruction_animationUrl_back),
                                  overlayMultiPresenterText("kavri_platform_ocr_v4_instruction_backside_title"),
                                  overlayMultiPresenterText("kavri_platform_ocr_v4_instruction_backside_message"),
                                  overlayMultiPresenterText("kavri_platform_ocr_v4_instruction_backside_okButton"),
                                  {{222, 140}, {670, 444}, {77, 86}}),
             close()}));
    // Same reuse for the back side as segmentationFront has for the front.
    auto segmentationBack = f.segmentationComposite(
        s.segmentationService, s.ocrService, s.manualClassificationService, SS::BACK_SEGMENTATION,
        overlayMultiPresenterText("kavri_platform_ocr_v4_instruction_backside_title"),
        overlayMultiPresenterText("kavri_platform_ocr_v2_backside_initial"));
    reg(SS::BACK_SEGMENTATION, VS::RUNNING, segmentationBack);
    reg(SS::BACK_SEGMENTATION, VS::WAITING_FOR_INPUT,
        composite({f.previewCardView(s.segmentationService, false, s.manualClassificationService), close()}));
    reg(SS::BACK_DOCUMENT_IMAGE_CAPTURE, VS::STARTED,
        f.segmentationDocumentImageCapture(s.segmentationService, s.manualClassificationService, segmentationBack));
    reg(SS::FRONT_OCR, VS::RUNNING,
        f.ocrComposite(s.ocrService, s.manualClassificationService, SS::FRONT_OCR,
                       overlayMultiPresenterText("kavri_platform_ocr_v4_instruction_frontside_title"),
                       overlayMultiPresenterText("kavri_platform_ocr_v4_instruction_frontside_message")));
    reg(SS::FRONT_OCR, VS::SUCCESS,
        composite({f.lastSuccessTrackingCard(), f.successMessageBottomView(overlayMultiPresenterText(
                                                    "kavri_platform_ocr_v4_instruction_frontside_message_success"))}),
        true, 3.0);
    reg(SS::BACK_OCR, VS::RUNNING,
        f.ocrComposite(s.ocrService, s.manualClassificationService, SS::BACK_OCR,
                       overlayMultiPresenterText("kavri_platform_ocr_v4_instruction_backside_title"),
                       overlayMultiPresenterText("kavri_platform_ocr_v4_instruction_backside_message")));
    reg(SS::BACK_OCR, VS::SUCCESS,
        composite({f.lastSuccessTrackingCard(), f.successMessageBottomView(overlayMultiPresenterText(
                                                    "kavri_platform_ocr_v4_instruction_backside_message_success"))}),
        true, 3.0);
    reg(SS::OCR_CONFIRMATION, VS::STARTED,
        composite({f.ocrConfirmation(s.ocrService, s.ocrConfirmationService), close()}));
    reg(SS::OCR_CONFIRMATION, VS::FAILURE, close());
    reg(SS::SHOW_FACETEC_INSTRUCTION, VS::STARTED, composite({f.facetecInstructionComposite(), close()}));
    reg(SS::SHOW_FACETEC_INSTRUCTION, VS::RUNNING, close());
    reg(SS::SHOW_FACE_COMPARISON_INSTRUCTION, VS::STARTED, composite({f.selfieInstructionComposite(), close()}));
    reg(SS::SHOW_FACE_COMPARISON_INSTRUCTION, VS::RUNNING, close());
    reg(SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::STARTED, f.frontalFaceComparisonComposite(s.faceComparisonService));
    // Blocking with expiry 0 means armExpiry is never called, so the queue waits until this
    // preview is removed through removeOverlay.
    reg(SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::WAITING_FOR_INPUT,
        composite({f.selfiePreviewManual(s.faceComparisonService, false), close()}), true, 0);
    // Two separate success overlays are made for the two face rows, each blocking for 2 seconds.
    reg(SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::SUCCESS, f.selfieSuccessComposite(s.faceComparisonService), true, 2.0);
    reg(SS::FACE_COMPARISON, VS::SUCCESS, f.selfieSuccessComposite(s.faceComparisonService), true, 2.0);
    reg(SS::SHOW_LIVENESS_INSTRUCTION, VS::STARTED, composite({f.livenessInstruction(), close()}));
    reg(SS::SHOW_LIVENESS_INSTRUCTION, VS::RUNNING, close());
    // For example, if w came out as 3, the mask would show for 3 seconds and block the queue for
    // the same 3 seconds.
    reg(SS::FACE_LOOKLEFT_IMAGE_VERIFICATION, VS::PREPARE_FOR_RUNNING,
        f.prepareLivenessFaceMask(LivenessOrientation::LEFT, w), true, w);
    reg(SS::FACE_LOOKLEFT_IMAGE_VERIFICATION, VS::RUNNING,
        f.livenessComposite(s.livenessDetectionService, LivenessOrientation::LEFT));
    reg(SS::FACE_LOOKRIGHT_IMAGE_VERIFICATION, VS::PREPARE_FOR_RUNNING,
        f.prepareLivenessFaceMask(LivenessOrientation::RIGHT, w), true, w);
    reg(SS::FACE_LOOKRIGHT_IMAGE_VERIFICATION, VS::RUNNING,
        f.livenessComposite(s.livenessDetectionService, LivenessOrientation::RIGHT));
    reg(SS::FACE_LIVENESS, VS::STOPPED, f.resultProgress());
    // The text is looked up once and shared by the four rows below. Each row still gets its own
    // overlay object.
    const auto livenessSuccess = overlayMultiPresenterText("kavri_platform_liveness_v4_success_message");
    reg(SS::FACE_LOOKLEFT_IMAGE_VERIFICATION, VS::RESPONSE_RECEIVED, f.livenessSuccess(livenessSuccess), true, 2.0);
    reg(SS::FACE_LOOKRIGHT_IMAGE_VERIFICATION, VS::RESPONSE_RECEIVED, f.livenessSuccess(livenessSuccess), true, 2.0);
    reg(SS::FACE_LOOKLEFT_IMAGE_VERIFICATION, VS::WAITING_FOR_INPUT, f.livenessSuccess(livenessSuccess), true, 2.0);
    reg(SS::FACE_LOOKRIGHT_IMAGE_VERIFICATION, VS::WAITING_FOR_INPUT, f.livenessSuccess(livenessSuccess), true, 2.0);
    reg(SS::SHOW_FRONT_SECURITY_INSTRUCTION, VS::STARTED,
        composite({f.securityInstructionCard(
                       anim(AssetAnimationKey::kavri_platform_securityfeature_instruction_animationUrl),
                       overlayMultiPresenterText("kavri_platform_securityfeature_v4_instruction_title"),
                       overlayMultiPresenterText("kavri_platform_securityfeature_v4_instruction_message"),
                       overlayMultiPresenterText("kavri_platform_securityfeature_v4_instruction_startButton"),
                       {{405, 260}, {670, 444}, {64, 125}}),
                   close()}));
    reg(SS::FRONT_SECURITY_FEATURE, VS::STARTED, f.securityComposite(s.securityService));
    // The processing card has no close overlay of its own.
    reg(SS::FRONT_SECURITY_FEATURE, VS::WAITING_FOR_INPUT, f.securityProcessingCard(s.securityService));
    reg(SS::FRONT_SECURITY_FEATURE, VS::SUCCESS,
        composite(
            {f.lastSuccessTrackingCard(),
             f.successMessageBottomView(overlayMultiPresenterText("kavri_platform_securityfeature_v4_message_success")),
             close()}),
        true, 3.0);
    reg(SS::FRONT_SECURITY_FEATURE, VS::FAILURE, close());
    // Both result rows show the same pending text; only the flags differ.
    reg(SS::PROCESSING_DATA, VS::STARTED,
        f.result(true, false, overlayMultiPresenterText("kavri_platform_finish_pending"), true));
    reg(SS::PROCESS_FAILED, VS::STARTED,
        f.result(false, true, overlayMultiPresenterText("kavri_platform_finish_pending"), false));
    reg(SS::FINISHED, VS::STARTED, f.finish(true));
}

// Returns nullopt when the session row or the service-state cell is missing; otherwise it returns
// a copy of the entry.
std::optional<OverlayEntry> KavriOverlayMultiPresenter::entryFor(SessionState sessionState,
                                                                 ServiceState serviceState) const {
    auto row = sessionsAndServiceStateOverlays.find(sessionState);
    if (row == sessionsAndServiceStateOverlays.end()) return std::nullopt;
    auto cell = row->second.find(serviceState);
    if (cell == row->second.end()) return std::nullopt;
    return cell->second;
}

// The progress overlay has no service and goes through the main-queue token path like any other
// overlay. The camera starts only when a view and a startCamera callback are both present.
void KavriOverlayMultiPresenter::configure(const std::shared_ptr<platform::View>& forView,
                                           const std::shared_ptr<platform::PreviewSurface>& previewSurface) {
    view = forView;
    displayOverlay(OverlayEntry{std::make_shared<KavriProgressOverlay>(), false, 0}, nullptr);
    if (environment_.startCamera && forView) environment_.startCamera(previewSurface);
}

// A session with no service in the broker changes nothing. Otherwise the active pair is replaced
// under the lock before the conductor check.
void KavriOverlayMultiPresenter::update(const SessionState& key) {
    auto service = broker_.serviceForState(key);
    if (!service) return;
    {
        platform::MutexLock guard(activeMutex_);
        activeService = service;
        activeSession = key;
    }
    std::shared_ptr<Conductor> added;
    {
        std::lock_guard guard(conductorsMutex_);
        // One Conductor per service name, so a service that becomes active again keeps its first
        // observer. The return below skips a second registration.
        auto& slot = observingConductors[service->name()];
        if (slot) return;
        slot = added = std::make_shared<Conductor>(weak_from_this(), service);
    }
    // Called outside the lock, so a service that reports its state while being observed cannot
    // deadlock on conductorsMutex_.
    service->addObserver(added);
}

// Before any session has set an active service, updates from any service pass. Services are
// compared by name, not by pointer.
void KavriOverlayMultiPresenter::update(ServiceState key, const std::shared_ptr<KavriServiceBase>& service) {
    std::shared_ptr<KavriServiceBase> active;
    SessionState session;
    {
        platform::MutexLock guard(activeMutex_);
        active = activeService;
        session = activeSession;
    }
    // Example: with OCR active, a RUNNING from segmentation is logged and dropped.
    if (active && active->name() != service->name()) {
        AppLog::info(kOverlayMultiPresenterComponent, "Ignore update from non-active service");
        return;
    }
    // The row is looked up with the current active session, not the session in which the conductor
    // was attached.
    if (auto entry = entryFor(session, key)) displayOverlay(*entry, service);
}

// May be called on any thread. The queue itself is touched only inside the main-queue block, and a
// token is dropped if the presenter is gone by then.
void KavriOverlayMultiPresenter::displayOverlay(const OverlayEntry& entry,
                                                const std::shared_ptr<KavriServiceBase>& service) {
    std::weak_ptr<KavriOverlayMultiPresenter> weakSelf = weak_from_this();
    platform::DispatchQueue::main().async([weakSelf, entry, service] {
        auto self = weakSelf.lock();
        if (!self) return;
        self->overlayTokensToProcess.push_back(Token{entry, service});
        self->processOverlayQueue();
    });
}

// Runs on the main queue. The front token is only read here, and it is popped after it has been
// shown.
void KavriOverlayMultiPresenter::processOverlayQueue() {
    if (overlayTokensToProcess.empty()) return;
    const Token token = overlayTokensToProcess.front();
    // A blocked token stays at the front. It is retried when the expiry timer fires or when
    // removeOverlay runs.
    if (activeOverlayEntry && activeOverlayEntry->blocking) {
        AppLog::info(kOverlayMultiPresenterComponent, "Current overlay " + token.overlayEntry.overlay->className() +
                                                          " is blocked by " + activeOverlayEntry->overlay->className() +
                                                          ", not switching now.");
        return;
    }
    std::shared_ptr<KavriServiceBase> active;
    SessionState session;
    {
        platform::MutexLock guard(activeMutex_);
        active = activeService;
        session = activeSession;
    }
    // The vendor-liveness instruction stays under the close button while the vendor's session
    // runs; it goes at the next switch.
    if (active && active->getOwnState() == ServiceState::RUNNING && session == SessionState::SHOW_FACETEC_INSTRUCTION) {
        AppLog::printLine("do nothing");
        removeKeptOverlay();
        if (activeOverlayEntry) keptOverlay_ = activeOverlayEntry->overlay;
        activeOverlayEntry.reset();
    } else {
        removeActiveOverlay();
        removeKeptOverlay();
    }
    auto container = view.lock();
    // Without a container the token stays queued, and nothing is removed beyond what the lines
    // above already did.
    if (!container) return;
    AppLog::info(kOverlayMultiPresenterComponent, "Switch to " + token.overlayEntry.overlay->className());
    // The row observer is told before the overlay is built and shown.
    tellRowObserver(token.overlayEntry.overlay);
    container->addSubview(token.overlayEntry.overlay->createView(container->bounds()));
    // The server's messages stay above every overlay. The confirmation card goes last: a
    // question on screen is always the newest message (the message queue waits for its answer),
    // so neither a later overlay nor a feedback card left on screen before it may cover it.
    for (const auto& layer : {std::static_pointer_cast<KavriOverlayView>(messageOverlay),
                              std::static_pointer_cast<KavriOverlayView>(confirmationMessageOverlay)}) {
        if (layer->view && layer->view->superview() == container) container->bringSubviewToFront(layer->view);
    }
    token.overlayEntry.overlay->onShow(token.service);
    activeOverlayEntry = token.overlayEntry;
    // The count identifies this showing for armExpiry, so a timer can tell whether the same
    // overlay has been shown again since.
    ++showCount_;
    overlayTokensToProcess.pop_front();
    // With an expiry, the rest of the queue waits for the timer. Otherwise the next token gets a
    // new main-queue pass instead of a nested call.
    if (token.overlayEntry.expiring > 0) {
        armExpiry(token.overlayEntry);
    } else if (!overlayTokensToProcess.empty()) {
        std::weak_ptr<KavriOverlayMultiPresenter> weakSelf = weak_from_this();
        platform::DispatchQueue::main().asyncAfter(platform::Duration::zero(), [weakSelf] {
            auto self = weakSelf.lock();
            if (!self) return;
            AppLog::info(kOverlayMultiPresenterComponent, "Process recursive overlay queue. Count: " +
                                                              std::to_string(self->overlayTokensToProcess.size()));
            self->processOverlayQueue();
        });
    }
}

// Applies to every presenter, because the observer is a process-wide static.
void KavriOverlayMultiPresenter::setRowObserver(RowObserver observer) {
    std::lock_guard guard(rowObserverMutex);
    rowObserver() = std::move(observer);
}

// The observer is copied under the lock and called outside it, so it may call setRowObserver
// itself. Overlays that are not in the table, such as the progress overlay, report nothing.
void KavriOverlayMultiPresenter::tellRowObserver(const std::shared_ptr<KavriOverlayView>& overlay) const {
    RowObserver observer;
    {
        std::lock_guard guard(rowObserverMutex);
        observer = rowObserver();
    }
    if (!observer) return;
    // Every row has an overlay object of its own, so the object names its row.
    for (const auto& [sessionState, row] : sessionsAndServiceStateOverlays) {
        for (const auto& [serviceState, entry] : row) {
            if (entry.overlay == overlay) {
                observer(sessionState, serviceState);
                return;
            }
        }
    }
}

// Example: an overlay shown at count 5 with a 3 second expiry. If it is shown again at count 7
// before the timer fires, the first timer sees 5 ≠ 7 and returns, and the later timer handles it.
void KavriOverlayMultiPresenter::armExpiry(const OverlayEntry& entry) {
    std::weak_ptr<KavriOverlayMultiPresenter> weakSelf = weak_from_this();
    std::weak_ptr<KavriOverlayView> armedFor = entry.overlay;
    const uint64_t showing = showCount_;
    platform::DispatchQueue::main().asyncAfter(platform::seconds(entry.expiring), [weakSelf, armedFor, showing] {
        auto self = weakSelf.lock();
        if (!self) return;
        // A timer acts only on the showing that armed it: once that overlay has gone (removed by
        // itself, or shown again since), the overlay on screen now is not its business.
        auto overlay = armedFor.lock();
        if (!overlay || !self->activeOverlayEntry || self->activeOverlayEntry->overlay != overlay ||
            self->showCount_ != showing) {
            return;
        }
        AppLog::info(kOverlayMultiPresenterComponent, "Active overlay " + overlay->className() +
                                                          " expired. Continue to process overlay queue. Count: " +
                                                          std::to_string(self->overlayTokensToProcess.size()));
        self->removeActiveOverlay();
        self->processOverlayQueue();
    });
}

// Detaches the view first, then runs cleanup, then clears the entry. It does not resume the queue;
// callers do that.
void KavriOverlayMultiPresenter::removeActiveOverlay() {
    if (!activeOverlayEntry) return;
    const auto overlay = activeOverlayEntry->overlay;
    if (overlay->view) overlay->view->removeFromSuperview();
    overlay->cleanup();
    activeOverlayEntry.reset();
}

// Takes the kept overlay out of the field before detaching it, so the field is already empty when
// cleanup runs.
void KavriOverlayMultiPresenter::removeKeptOverlay() {
    if (!keptOverlay_) return;
    const auto overlay = std::move(keptOverlay_);
    keptOverlay_ = nullptr;
    if (overlay->view) overlay->view->removeFromSuperview();
    overlay->cleanup();
}

// Works on the main queue for an overlay that is either active or kept, then resumes the queue.
// This is how a blocking row with no expiry lets the next token through.
void KavriOverlayMultiPresenter::removeOverlay(const std::shared_ptr<KavriOverlayView>& overlay) {
    std::weak_ptr<KavriOverlayMultiPresenter> weakSelf = weak_from_this();
    platform::DispatchQueue::main().async([weakSelf, overlay] {
        auto self = weakSelf.lock();
        if (!self) return;
        if (overlay->view) overlay->view->removeFromSuperview();
        overlay->cleanup();
        if (self->activeOverlayEntry && self->activeOverlayEntry->overlay == overlay) self->activeOverlayEntry.reset();
        if (self->keptOverlay_ == overlay) self->keptOverlay_ = nullptr;
        self->processOverlayQueue();
    });
}

// The observers are registered with this as their key, which is what the destructor removes.
void KavriOverlayMultiPresenter::observeMessages() {
    std::weak_ptr<KavriOverlayMultiPresenter> weakSelf = weak_from_this();
    // Posted on any thread; the work happens on the main queue.
    KavriNotificationCenter::shared().addObserver(
        this,
        [weakSelf](const platform::Notification& notification) {
            // The notification object is captured by value, so it stays alive until the main-queue
            // block runs.
            platform::DispatchQueue::main().async([weakSelf, object = notification.object] {
                if (auto self = weakSelf.lock()) self->showNewMessageView(object);
            });
        },
        Notifications::showNewMessageView, nullptr);
    KavriNotificationCenter::shared().addObserver(
        this,
        [weakSelf](const platform::Notification&) {
            platform::DispatchQueue::main().async([weakSelf] {
                if (auto self = weakSelf.lock()) self->hideMessageView();
            });
        },
        Notifications::hideMessageView, nullptr);
}

// Any non-null object stops all services first, even one that is neither a Message nor a
// ConfirmMessage and so shows nothing.
void KavriOverlayMultiPresenter::showNewMessageView(const std::shared_ptr<platform::Object>& object) {
    if (!object) return;
    broker_.stopAllServices();
    if (auto feedback = std::dynamic_pointer_cast<Message>(object)) {
        showUserFeedbackMessage(feedback);
    } else if (auto question = std::dynamic_pointer_cast<ConfirmMessage>(object)) {
        showConfirmMessage(question);
    }
}

// Does nothing for a layer that was never attached. As a result, cleanup runs once per attachment.
void KavriOverlayMultiPresenter::removeLayer(KavriOverlayView& layer) {
    if (!layer.view || !layer.view->superview()) return;
    layer.view->removeFromSuperview();
    layer.cleanup();
}

// The message content is rebuilt on every call. The message is set after the view exists and
// before onShow.
void KavriOverlayMultiPresenter::showUserFeedbackMessage(const std::shared_ptr<Message>& message) {
    auto container = view.lock();
    if (!container) return;
    removeLayer(*messageOverlay);
    MessageTexts::breadcrumb("UserFeedback", MessageTexts::text(message->key));
    messageOverlay->removeAllOverlays();
    messageOverlay->addOverlay(messageOverlay->createMessageOverlay());
    container->addSubview(messageOverlay->createView(container->bounds()));
    messageOverlay->message = message;
    messageOverlay->onShow(nullptr);
}

// The feedback layer is left in place, so a question can appear on top of a feedback card.
void KavriOverlayMultiPresenter::showConfirmMessage(const std::shared_ptr<ConfirmMessage>& message) {
    auto container = view.lock();
    if (!container) return;
    removeLayer(*confirmationMessageOverlay);
    container->addSubview(confirmationMessageOverlay->createView(container->bounds()));
    confirmationMessageOverlay->message = message;
    confirmationMessageOverlay->onShow(nullptr);
}

// Only the feedback layer is hidden; a confirmation card on screen stays.
void KavriOverlayMultiPresenter::hideMessageView() {
    removeLayer(*messageOverlay);
}

// The broker observer is removed through the SessionStateObserver interface it was registered as.
void KavriOverlayMultiPresenter::shutdown() {
    AppLog::printLine("MultiPresenter: shutdown");
    broker_.removeObserver(static_cast<const SessionStateObserver*>(this));
    std::map<std::string, std::shared_ptr<Conductor>> conductors;
    {
        std::lock_guard guard(conductorsMutex_);
        // The map is swapped out under the lock and the services are detached outside it. The map
        // is left empty, so the destructor's loop does nothing afterwards.
        conductors.swap(observingConductors);
    }
    for (const auto& [name, conductor] : conductors) conductor->service->removeObserver(conductor);
}

}  // namespace kavri
