/*
 * Shared fixtures for presenter tests. PresenterTest gives each test a broker of its own with
 * FakeStepService objects registered for groups of session states, a RecordingFactory that logs
 * the overlays it makes into a journal, and a bare 375 x 812 container view. Tests drive the
 * session with enter(), which tells the presenter before the claiming service starts, and with
 * report(). They then read the result through entryFor, isOnScreen and onScreen, which lists the
 * container's subviews bottom to top. A presenter is shut down explicitly in TearDown before the
 * fixture lets go of it.
 */
#pragma once

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ManualClockFixture.hpp"
#include "OverlayTestSupport.hpp"
#include "basics/KavriNotificationCenter.hpp"
#include "screens/ident_view/KavriOverlayMultiPresenter.hpp"
#include "services/KavriServiceBroker.hpp"

namespace kavri::test {

/// A step service with a fixed name and launch states that counts proceed() calls.
class FakeStepService : public KavriServiceBase {
public:
    // The base gets a null argument; the fake only needs a name, the states it claims, and a count
    // of how often it was told to proceed.
    FakeStepService(std::string name, std::vector<SessionState> launches)
        : KavriServiceBase(nullptr), name_(std::move(name)), launches_(std::move(launches)) {}
    std::string name() const override { return name_; }
    // serviceForState, used throughout the fixture, finds a service through these launch states.
    std::vector<SessionState> launchStates() const override { return launches_; }
    // Counts only, so a test can check how many times the presenter moved a step on.
    void proceed() override { ++proceeds; }
    int proceeds = 0;

private:
    std::string name_;
    std::vector<SessionState> launches_;
};

/// The default stubs, except that the overlays a test names record into a journal.
class RecordingFactory : public KavriOverlayFactory {
public:
    explicit RecordingFactory(OverlayJournal journal) : journal(std::move(journal)) {}
    Overlay lastSuccessTrackingCard() override { return record("successCard"); }
    Overlay ocrComposite(Service, Service, SessionState sessionState, const std::string&, const std::string&) override {
        // The recorded name joins the prefix and the state's raw value, so OCR overlays for front
        // and back are told apart.
        return record(std::string("ocr ") + std::string(rawValue(sessionState)));
    }
    Overlay ocrInstructionCard(SessionState sessionState, Service, Service, const std::string&, const std::string&,
                               const std::string&, const std::string&, const CardDesignInfo&) override {
        return record(std::string("instruction ") + std::string(rawValue(sessionState)));
    }
    Overlay selfiePreviewManual(Service, bool) override { return record("selfiePreview"); }
    Overlay selfieSuccessComposite(Service) override { return record("selfieSuccess"); }
    Overlay facetecInstructionComposite() override { return record("facetecInstruction"); }

    // at() throws std::out_of_range when no overlay of that name was made; back() picks the most
    // recent of several made under the same name.
    std::shared_ptr<RecordingOverlay> recorded(const std::string& name) const { return made.at(name).back(); }
    OverlayJournal journal;
    std::map<std::string, std::vector<std::shared_ptr<RecordingOverlay>>> made;

private:
    // Each call makes a new overlay, so repeated requests give distinct objects, kept in creation
    // order under their name.
    Overlay record(const std::string& name) {
        auto overlay = std::make_shared<RecordingOverlay>(name, journal);
        made[name].push_back(overlay);
        return overlay;
    }
};

/// A presenter on a broker of its own with fake step services (named after the orchestrator's
/// fields' services) and a container view 375 x 812.
class PresenterTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // The journal member is initialised before SetUp runs, so the factory records into the
        // journal the test reads.
        factory = std::make_shared<RecordingFactory>(journal);
        broker = KavriServiceBroker::make(KavriNotificationCenter::shared());
        using SS = SessionState;
        // Each service is kept alive in `services` and registered with the broker before it is
        // assigned to its stepServices field.
        auto add = [&](const std::string& name, std::vector<SessionState> launches) {
            auto service = std::make_shared<FakeStepService>(name, std::move(launches));
            services.push_back(service);
            broker->registerService(service);
            return service;
        };
        stepServices.startDocumentComponentService = add("START_DOCUMENT_COMPONENT", {SS::START_DOCUMENT_COMPONENT});
        stepServices.documentDataInputService = add("DOCUMENT_DATA_INPUT", {SS::SUBMIT_DOCUMENT_DATA_INPUT});
        stepServices.documentImageCaptureService =
            add("DOCUMENT_IMAGE_CAPTURE", {SS::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE});
        stepServices.documentImageConfirmationService =
            add("DOCUMENT_IMAGE_CONFIRMATION", {SS::DOCUMENT_IMAGE_CONFIRMATION});
        stepServices.finishDocumentComponentService = add("FINISH_DOCUMENT_COMPONENT", {SS::FINISH_DOCUMENT_COMPONENT});
        // A service with several launch states claims all of them; SEGMENTATION answers for both
        // the front and back states.
        stepServices.segmentationService = add("SEGMENTATION", {SS::FRONT_SEGMENTATION, SS::BACK_SEGMENTATION});
        stepServices.classificationService = add("CLASSIFICATION", {SS::FRONT_CLASSIFICATION});
        stepServices.manualClassificationService = add("MANUAL_CLASSIFICATION", {SS::FRONT_MANUAL_CLASSIFICATION});
        stepServices.ocrService = add("OCR", {SS::FRONT_OCR, SS::BACK_OCR});
        stepServices.ocrConfirmationService = add("OCR_CONFIRMATION", {SS::OCR_CONFIRMATION});
        stepServices.faceComparisonService =
            add("FACE_COMPARISON", {SS::FACE_FRONTAL_IMAGE_VERIFICATION, SS::FACE_COMPARISON});
        stepServices.livenessDetectionService =
            add("LIVENESS",
                {SS::FACE_LOOKLEFT_IMAGE_VERIFICATION, SS::FACE_LOOKRIGHT_IMAGE_VERIFICATION, SS::FACE_LIVENESS});
        stepServices.securityService = add("SECURITY", {SS::FRONT_SECURITY_FEATURE});
        // INSTRUCTIONS and PROCESSING_DATA are registered with the broker but given no
        // stepServices field, so the presenter can reach them only through the broker.
        add("INSTRUCTIONS", {SS::SHOW_FRONT_OCR_INSTRUCTION, SS::SHOW_BACK_OCR_INSTRUCTION,
                             SS::SHOW_FACETEC_INSTRUCTION, SS::SHOW_FACE_COMPARISON_INSTRUCTION});
        add("PROCESSING_DATA", {SS::PROCESSING_DATA});
        container = std::make_shared<platform::View>(platform::Rect{0, 0, 375, 812});
        // The default presenter is made last, after every service is registered, and has no
        // liveness waiting time.
        presenter = makePresenter(std::nullopt);
    }

    // Tests may call this again, for example with a liveness waiting time; each call copies the
    // current stepServices.
    std::shared_ptr<KavriOverlayMultiPresenter> makePresenter(std::optional<int64_t> livenessWaitingTime) {
        KavriOverlayMultiPresenter::Environment environment;
        environment.broker = broker.get();
        environment.services = stepServices;
        environment.factory = overlayFactory();
        // The camera is not started; each request is only counted.
        environment.startCamera = [this](const std::shared_ptr<platform::PreviewSurface>&) { ++cameraStarts; };
        environment.livenessTurningFaceWaitingTime = livenessWaitingTime;
        // A post armed by a message outlives the test's broker on the main queue; once the broker
        // is gone its session has ended, and the serial read then matches no session's.
        environment.messageOverlay = std::make_shared<KavriMessageOverlay>(
            [this] { return lastState; },
            [weak = std::weak_ptr<KavriServiceBroker>(broker)] {
                const auto held = weak.lock();
                return held ? held->sessionSerial() : std::numeric_limits<uint64_t>::max();
            });
        // A rejection is always counted, and it runs the test's extra action only if one is set.
        environment.confirmationMessageOverlay = std::make_shared<KavriConfirmationMessageOverlay>([this] {
            ++rejects;
            if (rejectReadData) rejectReadData();
        });
        return KavriOverlayMultiPresenter::make(std::move(environment));
    }

    /// The factory the presenter builds its table with: the recording one unless a test needs
    /// another.
    virtual std::shared_ptr<KavriOverlayFactory> overlayFactory() { return factory; }

    void TearDown() override {
        // Shuts the presenter down explicitly instead of relying on the release to end its work.
        if (presenter) presenter->shutdown();
        presenter.reset();
        ManualClockTest::TearDown();
    }

    /// The session enters `state`: the presenter hears it, then the claiming service starts.
    void enter(SessionState state) {
        // lastState is stored first, so the message overlay's state reader already returns the new
        // state while the presenter handles the update.
        lastState = state;
        presenter->update(state);
        // A state that no service claims, such as NONE, only reaches the presenter.
        if (auto service = broker->serviceForState(state)) service->changeOwnStateTo(ServiceState::STARTED);
    }
    /// The service claiming `state` reports `serviceState`.
    void report(SessionState state, ServiceState serviceState) {
        // The state must be claimed by a registered service; the result is dereferenced without a
        // check.
        broker->serviceForState(state)->changeOwnStateTo(serviceState);
    }
    std::shared_ptr<FakeStepService> serviceOf(SessionState state) const {
        // The downcast holds because every service the fixture registers is a FakeStepService.
        return std::static_pointer_cast<FakeStepService>(broker->serviceForState(state));
    }
    bool isOnScreen(const std::shared_ptr<KavriOverlayView>& overlay) const {
        // Only a direct subview of the container counts; a null overlay or an overlay without a
        // view is not on screen.
        return overlay && overlay->view && overlay->view->superview() == container;
    }
    std::shared_ptr<KavriOverlayView> overlayOf(SessionState state, ServiceState serviceState) const {
        // The presenter must have an entry for this pair, since the result is dereferenced
        // directly.
        return presenter->entryFor(state, serviceState)->overlay;
    }
    /// The accessibility identifiers of the container's subviews, bottom to top ("" for views
    /// without one).
    std::vector<std::string> onScreen() const {
        std::vector<std::string> names;
        for (const auto& subview : container->subviews()) names.push_back(subview->accessibilityIdentifier);
        return names;
    }

    OverlayJournal journal = makeJournal();
    std::shared_ptr<RecordingFactory> factory;
    std::shared_ptr<KavriServiceBroker> broker;
    std::vector<std::shared_ptr<FakeStepService>> services;
    KavriOverlayMultiPresenter::StepServices stepServices;
    std::shared_ptr<KavriOverlayMultiPresenter> presenter;
    std::shared_ptr<platform::View> container;
    int cameraStarts = 0;
    SessionState lastState = SessionState::NONE;
    int rejects = 0;                       // rejections of the read document data
    std::function<void()> rejectReadData;  // what a rejection does besides being counted
};

}  // namespace kavri::test
