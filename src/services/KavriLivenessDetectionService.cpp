/*
 * Runs the head-turn and liveness steps: start() puts the front camera in video mode, then either
 * sends at once or, on entering a head-turn state, waits a server-configured time before sending.
 * Head-turn frames are taken from the data center, scaled and JPEG-encoded on a private queue,
 * then sent from the main queue after a short delay. A generation counter, raised by every start,
 * stop and reset, lets delayed work from an earlier call drop itself. Replies to the two turns are
 * flagged so that a positive verdict ends in one of two success states.
 */
#include "services/KavriLivenessDetectionService.hpp"

#include <cstdio>

#include "basics/AppLog.hpp"
#include "basics/KavriImageProcessor.hpp"
#include "basics/ServerDelay.hpp"
#include "kavri/KavriSDK.hpp"
#include "networking/websockets/FaceComparisonResponse.hpp"
#include "networking/websockets/FaceDocumentImageVerificationResponse.hpp"
#include "networking/websockets/FrontalFaceImageVerificationResponse.hpp"
#include "networking/websockets/LivenessDetectionRequest.hpp"
#include "networking/websockets/LookLeftFaceImageVerificationRequest.hpp"
#include "networking/websockets/LookRightFaceImageVerificationRequest.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "platform/media/Jpeg.hpp"
#include "services/VerdictDescription.hpp"

namespace kavri {

namespace {

bool isHeadTurn(SessionState state) {
    return state == SessionState::FACE_LOOKLEFT_IMAGE_VERIFICATION ||
           state == SessionState::FACE_LOOKRIGHT_IMAGE_VERIFICATION;
}

}  // namespace

KavriLivenessDetectionService::KavriLivenessDetectionService(
    std::shared_ptr<RequestSender> sender, std::shared_ptr<KavriDataCenter> dataCenter,
    std::shared_ptr<KavriCaptureServiceProtocol> captureService)
    : KavriServiceBase(std::move(sender)),
      dataCenter(std::move(dataCenter)),
      captureService(std::move(captureService)),
      sendQueue_(std::make_unique<platform::DispatchQueue>("LivenessDetectionSender")) {}

std::string KavriLivenessDetectionService::name() const {
    return "LivenessDetectionService";
}

std::vector<Command> KavriLivenessDetectionService::resultCommands() const {
    return {Command::LOOKLEFT_IMAGE_VERIFICATION, Command::LOOKRIGHT_IMAGE_VERIFICATION, Command::LIVE_DETECTION};
}

std::vector<SessionState> KavriLivenessDetectionService::launchStates() const {
    return {SessionState::FACE_LOOKLEFT_IMAGE_VERIFICATION, SessionState::FACE_LOOKRIGHT_IMAGE_VERIFICATION,
            SessionState::FACE_LIVENESS};
}

void KavriLivenessDetectionService::start(SessionState state) {
    // Captured by the delayed block below; a later start, stop or reset changes generation_ and
    // makes that block return without touching the service.
    const uint64_t generation = ++generation_;
    changeOwnStateTo(ServiceState::STARTED);
    captureService->switchMode(ImageResolutionMode::video);
    captureService->unfreeze();
    captureService->switchToFrontCamera();

    // Entering the same state again skips the preparation and resends at once.
    const bool same = state == sessionState();
    // First arrival in a turn: PREPARE_FOR_RUNNING while the user turns, then RUNNING and the send
    // after the configured waiting time, on the global queue.
    if (isHeadTurn(state) && !same) {
        setSessionState(state);
        changeOwnStateTo(ServiceState::PREPARE_FOR_RUNNING);
        // Drops anything of the previous step still waiting to be sent; done again when the wait
        // ends.
        sender->purgeQueue();
        const auto wait = ServerDelay::duration(KavriSDK::shared().config().getLivenessTurningFaceWaitingTime());
        platform::DispatchQueue::global().asyncAfter(wait, [weak = weak_from_this(), generation] {
            auto self = weak.lock();
            if (!self || self->generation_ != generation) return;
            self->changeOwnStateTo(ServiceState::RUNNING);
            self->sender->purgeQueue();
            self->runCurrentStep();
        });
        return;
    }
    if (!isHeadTurn(state) && !same) {
        setSessionState(state);
        changeOwnStateTo(ServiceState::RUNNING);
        sender->purgeQueue();
    }
    runCurrentStep();
}

void KavriLivenessDetectionService::runCurrentStep() {
    switch (sessionState()) {
        case SessionState::FACE_LIVENESS:
            // Liveness is a single request: the service stops right after sending and its state
            // returns to NONE.
            sendLiveness();
            stopStep();
            break;
        case SessionState::FACE_LOOKRIGHT_IMAGE_VERIFICATION: sendLookRight(); break;
        case SessionState::FACE_LOOKLEFT_IMAGE_VERIFICATION: sendLookLeft(); break;
        // Any state not served here ends the step instead of sending.
        default: stopStep(); break;
    }
}

void KavriLivenessDetectionService::stopStep() {
    KavriServiceBase::stop();
    setSessionState(SessionState::NONE);
}

void KavriLivenessDetectionService::stop() {
    ++generation_;
    stopStep();
}

// The turn flags are cleared by reset but not by stop, so a stop between the two turns keeps the
// flag of the turn already answered.
void KavriLivenessDetectionService::reset() {
    ++generation_;
    if (!ifNotStarted()) stopStep();
    left_ = false;
    right_ = false;
    KavriServiceBase::reset();
}

void KavriLivenessDetectionService::sendLookLeft() {
    sendHeadTurn(SessionState::FACE_LOOKLEFT_IMAGE_VERIFICATION);
}

void KavriLivenessDetectionService::sendLookRight() {
    sendHeadTurn(SessionState::FACE_LOOKRIGHT_IMAGE_VERIFICATION);
}

void KavriLivenessDetectionService::sendHeadTurn(SessionState direction) {
    // The generation is read now, on the calling thread; the block also checks that the state is
    // still this direction, so a frame is not sent once the step has moved on.
    sendQueue_->async([weak = weak_from_this(), direction, generation = generation_.load()] {
        auto self = weak.lock();
        if (!self || self->generation_ != generation || self->sessionState() != direction) return;
        const auto frame = self->dataCenter->getLastImage();
        // No frame yet, or a failed processing step, means this call sends nothing.
        if (!frame) return;
        KavriImageProcessor::OrderBuilder order(frame);
        order.scaleFactor(SCALE);
        const auto picture = KavriImageProcessor::shared().process(*order.build());
        if (!picture) return;
        auto jpeg = platform::Jpeg::encode(*picture, QUALITY);
        // Only the generation is checked again here; the request carries the session state at the
        // moment of sending.
        platform::DispatchQueue::main().asyncAfter(
            platform::seconds(SENDING_DELAY_IN_SECONDS),
            [weak, direction, generation, jpeg = std::move(jpeg), width = picture->pixelWidth(),
             height = picture->pixelHeight()]() mutable {
                auto self = weak.lock();
                if (!self || self->generation_ != generation) return;
                const bool left = direction == SessionState::FACE_LOOKLEFT_IMAGE_VERIFICATION;
                AppLog::info(self->name(), std::string("Sending ") + (left ? "LEFT" : "RIGHT") + " image " +
                                               std::to_string(jpeg.size() / 1024) + " KB (" + std::to_string(width) +
                                               " x " + std::to_string(height) + ")");
                const auto id = RequestFactory::nextRequestID();
                const auto key = RequestFactory::sessionKey();
                const auto state = self->sessionState();
                if (left) {
                    self->sender->send(
                        std::make_shared<LookLeftFaceImageVerificationRequest>(id, key, state, std::move(jpeg)));
                } else {
                    self->sender->send(
                        std::make_shared<LookRightFaceImageVerificationRequest>(id, key, state, std::move(jpeg)));
                }
            });
    });
}

void KavriLivenessDetectionService::sendLiveness() {
    std::printf("LivenessDetectionService: Sending liveness command\n");
    std::fflush(stdout);
    sender->send(std::make_shared<LivenessDetectionRequest>(RequestFactory::nextRequestID(),
                                                            RequestFactory::sessionKey(), sessionState()));
    changeOwnStateTo(ServiceState::STOPPED);
}

void KavriLivenessDetectionService::processResult(const DecodedFrame& data) {
    // The command is read through the frontal reply type for all three commands; the right turn
    // and liveness decode the frame again with their own reply types.
    const FrontalFaceImageVerificationResponse leftReply(data);
    switch (leftReply.command) {
        case Command::LOOKLEFT_IMAGE_VERIFICATION:
            // The flags record which turn has been answered; the other turn's reply reads them.
            left_ = true;
            takeTurnVerdict("Left", verdictOf(leftReply), !right_);
            break;
        case Command::LOOKRIGHT_IMAGE_VERIFICATION:
            right_ = true;
            takeTurnVerdict("Right", verdictOf(FaceDocumentImageVerificationResponse(data)), left_);
            break;
        case Command::LIVE_DETECTION:
            // The liveness verdict is only logged; the service state is not changed.
            AppLog::info(name(), "Live detection result: " + describeVerdict(verdictOf(FaceComparisonResponse(data))));
            break;
        default: break;
    }
}

// Worked order: left answered first gives true (right_ still false) and the right reply then also
// gives true (left_ set), so both end in WAITING_FOR_INPUT; right answered first makes both calls
// get false and end in RESPONSE_RECEIVED.
void KavriLivenessDetectionService::takeTurnVerdict(std::string_view side, std::optional<bool> verdict,
                                                    bool leftTurnedFirst) {
    AppLog::info(name(), std::string(side) + " Verification result: " + describeVerdict(verdict));
    // A negative or missing verdict leaves the next step to the server.
    if (!verdict.value_or(false)) return;
    // SUCCESS is announced first and then at once replaced, so observers see both changes in turn.
    changeOwnStateTo(ServiceState::SUCCESS);
    // Both states show the turn's success screen.
    changeOwnStateTo(leftTurnedFirst ? ServiceState::WAITING_FOR_INPUT : ServiceState::RESPONSE_RECEIVED);
}

}  // namespace kavri
