/*
 * Carries the security-feature step from tracker results to SECURITY_FEATURE requests and on to a
 * verdict. A tracked frame passes through onTrackerResult, then the rate-limited handOver, then
 * sendOnQueue on the serial send queue, where encodeFrame crops, scales and encodes it. The
 * request goes out only while the service is still RUNNING. Three scheduled callbacks steer a run:
 * the fallback timer, the countdown timer started by the first tracked frame, and the reconnect
 * watchdog armed by endCapturing. Each holds only a weak reference and does nothing once the
 * service is gone, and stop and the destructor clear the timers and the tracking listener under
 * mutex_.
 */
#include "services/KavriSecurityService.hpp"

#include "basics/AppLog.hpp"
#include "basics/KavriImageProcessor.hpp"
#include "basics/ServerDelay.hpp"
#include "kavri/KavriSDK.hpp"
#include "networking/websockets/SecurityFeatureRequest.hpp"
#include "networking/websockets/SecurityFeatureResponse.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/media/Jpeg.hpp"
#include "services/KavriServiceBroker.hpp"
#include "services/KavriTelvane.hpp"
#include "store/KavriCachedDataProvider.hpp"

namespace kavri {

namespace {

const std::string kSecurityServiceComponent = "SecurityService";

// Read from the configuration at every call, so each frame uses the current setting.
bool isFullFrameForSecurityFeature() {
    return KavriSDK::shared().config().isFullFrameForSecurityFeature;
}

/// The reference's corners (pixels of the picture the segmentation step sent) in pixels of its
/// full-size frame; none when they are empty or the picture's size is unknown.
std::shared_ptr<Corners> cornersInFrame(const DocumentImageReference& reference, int sentWidth, int sentHeight) {
    // Example: a 1920×1080 frame sent as 960×540 gives factors 2 and 2, so a corner at (100, 50)
    // in the sent picture lands at (200, 100) in the frame. A zero or negative sent size returns
    // none instead of dividing by it. reference.image is dereferenced here, so callers check it
    // first.
    if (!reference.corners || reference.corners->isEmpty() || sentWidth <= 0 || sentHeight <= 0) return nullptr;
    const float factorX = static_cast<float>(reference.image->width()) / static_cast<float>(sentWidth);
    const float factorY = static_cast<float>(reference.image->height()) / static_cast<float>(sentHeight);
    return reference.corners->multipliedBy(factorX, factorY);
}

}  // namespace

void KavriSecurityService::SecurityTrackingServiceListener::onTrackerResult(
    const std::shared_ptr<KavriTrackingResult>& result) {
    // The flag is checked before the weak lock, so a listener told to ignore drops results even
    // while the service is alive. A destroyed service fails the lock.
    if (ignoreResult_.load()) return;
    if (auto service = service_.lock()) service->onTrackerResult(result);
}

KavriSecurityService::KavriSecurityService(std::shared_ptr<RequestSender> sender,
                                           std::shared_ptr<KavriDataCenter> dataCenter,
                                           std::shared_ptr<KavriSegmentationService> segmentationService,
                                           std::shared_ptr<KavriClassificationService> classificationService,
                                           std::shared_ptr<KavriCaptureServiceProtocol> captureService,
                                           std::shared_ptr<KavriTrackingServiceProtocol> trackingService)
    : KavriServiceBase(std::move(sender)),
      dataCenter(std::move(dataCenter)),
      segmentationService(std::move(segmentationService)),
      classificationService(std::move(classificationService)),
      captureService(std::move(captureService)),
      trackingService(std::move(trackingService)) {}

// Runs under mutex_ so it cannot interleave with a timer or listener swap. The listener is set to
// ignore before it is removed, so a result already on its way on the tracker's thread is dropped.
KavriSecurityService::~KavriSecurityService() {
    platform::MutexLock guard(mutex_);
    invalidate(trackingTimer_);
    invalidate(countdownTimer_);
    if (trackingListener_) {
        trackingListener_->ignoreTrackingResult();
        if (trackingService) trackingService->removeListener(trackingListener_);
    }
}

std::string KavriSecurityService::name() const {
    return "SecurityService";
}

std::vector<Command> KavriSecurityService::resultCommands() const {
    return {Command::SECURITY_FEATURE};
}

std::vector<SessionState> KavriSecurityService::launchStates() const {
    return {SessionState::FRONT_SECURITY_FEATURE, SessionState::BACK_SECURITY_FEATURE};
}

// Cancels the timer and drops this service's reference to it; a null timer is only reset. Callers
// hold mutex_.
void KavriSecurityService::invalidate(std::shared_ptr<platform::Timer>& timer) {
    if (timer) timer->invalidate();
    timer.reset();
}

bool KavriSecurityService::shouldDisableFlashlightDuringSecurityFeature() const {
    return KavriSDK::shared().config().shouldDisableFlashlightDuringSecurityFeature;
}

void KavriSecurityService::setTorch(bool on) {
    if (captureService) captureService->setFlashlight(on);
}

// Runs under lock so it cannot interleave with stop or reset. Clearing verdictTaken_ lets the
// first reply of this run decide it. Zeroing beginProcessedTime_ makes getProcessedTime report 0
// until the countdown begins.
void KavriSecurityService::start(SessionState state) {
    lock.syncronize([&] {
        setSessionState(state);
        KavriServiceBase::start(state);
        verdictTaken_.store(false);
        beginProcessedTime_.store(0);
        // Null when no classification service was given.
        segmentationResult_ = classificationService ? classificationService->result->segmentationResult() : nullptr;
        activateTracking();
        logger.start();
        // Called after activateTracking. It clears isTrackingEnabled_, which only a tracked frame
        // sets again.
        startTrackingTimer();
        changeOwnStateTo(ServiceState::RUNNING);
        if (captureService) captureService->switchMode(ImageResolutionMode::video);
        // The torch goes on unless the configuration asks to keep it off.
        setTorch(!shouldDisableFlashlightDuringSecurityFeature());
        KavriTelvane::shared().recordEvent("Security Feature started*");
    });
}

void KavriSecurityService::activateTracking() {
    if (!trackingService) return;
    // The listener refers to the service weakly, so the tracking service holding it does not keep
    // this service alive.
    auto listener = std::make_shared<SecurityTrackingServiceListener>(weak_from_this());
    {
        platform::MutexLock guard(mutex_);
        // Stored before addListener so that decativateTracking and the destructor can find and
        // remove it.
        trackingListener_ = listener;
    }
    trackingService->addListener(listener);
    // A tracker still running from the reading step now reports to this service too.
    if (trackingService->isTrackingActive()) return;
    // The camera skips its focus check only when this service starts the tracker itself.
    if (captureService) captureService->ignoreFocusCheck();

    const auto record = classificationService ? classificationService->result->segmentationResult() : nullptr;
    if (!record || !segmentationService) return;
    // The front side first, whatever side this step is for; the back one when the front
    // segmentation found no document.
    auto reference = segmentationService->documentImage(SessionState::FRONT_SEGMENTATION);
    if (!reference) return;
    if (!reference->corners || reference->corners->isEmpty()) {
        reference = segmentationService->documentImage(SessionState::BACK_SEGMENTATION);
        if (!reference) return;
    }
    // The image must exist, because cornersInFrame reads its size.
    if (!reference->image || !reference->corners) return;
    // The kept corners are in the sent picture's pixels. The tracker gets them in the full frame's
    // pixels, or gets empty corners when they cannot be scaled.
    const auto corners = cornersInFrame(*reference, record->imageWidth, record->imageHeight);
    // The tracker's completion flag is ignored.
    trackingService->startTracking(reference->image, corners ? *corners : Corners(), [](bool) {});
}

// The listener is moved out under mutex_, so a repeated call finds none. It then only stops the
// tracker and restores the focus check again.
void KavriSecurityService::decativateTracking() {
    logger.stop();
    std::shared_ptr<SecurityTrackingServiceListener> listener;
    {
        platform::MutexLock guard(mutex_);
        listener = std::move(trackingListener_);
    }
    if (trackingService) {
        if (listener) {
            // Ignoring first drops any result already under way on the tracker's thread.
            listener->ignoreTrackingResult();
            trackingService->removeListener(listener);
        }
        trackingService->stopTracking();
    }
    if (captureService) captureService->forceFocusCheck();
}

void KavriSecurityService::onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) {
    if (!result) return;
    // Every result counts toward the total; only successful ones count as successes.
    logger.countMeasurement("Tracking Total");
    if (result->successfull) {
        logger.countMeasurement("Tracking Success");
        const auto corners = result->corners();
        if (result->image) {
            // Records that a tracked frame was handed over, which turns the 15 s fallback into a
            // no-op.
            isTrackingEnabled_.store(true);
            handOver(result->image, corners, isFullFrameForSecurityFeature());
        } else {
            AppLog::warn(kSecurityServiceComponent, "Image not found in cache");
        }
        // The exchange lets only the first successful result of a run start the countdown.
        // countdownActive_ is cleared again by stop, by resetCountdown and by the countdown's end.
        if (!countdownActive_.exchange(true)) startCountingDownTimer();
        return;
    }
    // The document is lost: with full frames on, the whole picture still goes out.
    if (!isFullFrameForSecurityFeature()) return;
    if (result->image) {
        AppLog::warn(kSecurityServiceComponent, "Sending orignial image");
        // With no corners and isFullFrame set, encodeFrame sends the uncropped frame.
        handOver(result->image, nullptr, true);
    } else {
        AppLog::warn(kSecurityServiceComponent, "Image not found in cache");
    }
}

void KavriSecurityService::handOver(const std::shared_ptr<KavriImage>& image, const std::shared_ptr<Corners>& corners,
                                    bool isFullFrame) {
    // The interval executor limits hand-overs to one per SEND_INTERVAL_MS. The queued closure
    // copies the image and corners pointers, so they live until the frame is processed. It also
    // locks a weak reference, so a destroyed service sends nothing.
    executor.executeWithInterval([&] {
        std::weak_ptr<KavriSecurityService> weak = weak_from_this();
        sendQueue.async([weak, image, corners, isFullFrame] {
            if (auto self = weak.lock()) self->sendOnQueue(image, corners, isFullFrame);
        });
    });
}

void KavriSecurityService::sendOnQueue(const std::shared_ptr<KavriImage>& image,
                                       const std::shared_ptr<Corners>& corners, bool isFullFrame) {
    // Not worth the encoding once the step has moved on.
    if (getOwnState() != ServiceState::RUNNING) return;
    logger.markMeasurement("Send Queue Processing");
    // Encoding runs outside the state lock; only the send below is held under it.
    const auto jpeg = encodeFrame(image, corners, isFullFrame);
    if (!jpeg) return;

    // Pixel coordinates of the picture that goes out.
    std::shared_ptr<Corners> sentCorners;
    // For full frames, frame pixels times SCALE match the half-size picture, so (800, 400) becomes
    // (400, 200). For crops, the normalized corners are scaled instead.
    if (corners) sentCorners = isFullFrame ? corners->multipliedBy(SCALE) : corners->normalized()->multipliedBy(SCALE);

    // The verdict may have come while the frame was encoded. The state is checked again under the
    // state lock that the verdict's state change takes, held until the request is in the channel's
    // queue, so no frame leaves after the step left RUNNING. That hand-over only copies the bytes
    // onto the channel's own queue and calls back into no service.
    const bool sent = runWhileInState(ServiceState::RUNNING, [&] {
        AppLog::info(kSecurityServiceComponent, "Sending RIGHT image " + std::to_string(jpeg->size() / 1024) + " KB ");
        // The cached last image keeps the frame's own corners, not the scaled ones.
        KavriCachedDataProvider::shared().setLastSendingImage(
            std::make_shared<LastSendingImage>(image, corners, nullptr));
        const double timestamp = platform::wallClockMillisWithFraction();
        sender->send(std::make_shared<SecurityFeatureRequest>(RequestFactory::nextRequestID(),
                                                              RequestFactory::sessionKey(), sessionState(), *jpeg,
                                                              sentCorners, timestamp));
    });
    // Only a request actually handed to the channel is counted in the log.
    if (sent) logger.log(jpeg->size());
}

std::optional<std::vector<uint8_t>> KavriSecurityService::encodeFrame(const std::shared_ptr<KavriImage>& image,
                                                                      const std::shared_ptr<Corners>& corners,
                                                                      bool isFullFrame) {
    KavriImageProcessor::OrderBuilder order(image);
    // Crops to the corners' bounding rectangle only when whole frames are not wanted; without
    // corners the whole frame is kept.
    if (corners && !isFullFrame) order.crop(corners->cgRect());
    order.scaleFactor(SCALE);
    logger.startMeasuring("Process Image");
    const auto picture = KavriImageProcessor::shared().process(*order.build());
    if (!picture) return std::nullopt;
    auto jpeg = platform::Jpeg::encode(*picture, QUALITY);
    logger.stopMeasuring("Process Image");
    return jpeg;
}

void KavriSecurityService::startTrackingTimer() {
    isTrackingEnabled_.store(false);
    std::weak_ptr<KavriSecurityService> weak = weak_from_this();
    // Fires once after FALLBACK_SECONDS. It is created before mutex_ is taken and replaces any
    // earlier fallback under it.
    auto timer = platform::Timer::scheduledTimer(platform::seconds(FALLBACK_SECONDS), false, [weak](auto&) {
        if (auto self = weak.lock()) self->sendSecurityRequestIfNeeded();
    });
    platform::MutexLock guard(mutex_);
    invalidate(trackingTimer_);
    trackingTimer_ = std::move(timer);
}

void KavriSecurityService::sendSecurityRequestIfNeeded() {
    if (isTrackingEnabled_.load() || !segmentationService) return;
    const auto state = sessionState();
    SessionState side = SessionState::NONE;
    // Example: in BACK_SECURITY_FEATURE the image kept for BACK_SEGMENTATION is sent; any other
    // session state sends nothing.
    if (state == SessionState::FRONT_SECURITY_FEATURE) {
        side = SessionState::FRONT_SEGMENTATION;
    } else if (state == SessionState::BACK_SECURITY_FEATURE) {
        side = SessionState::BACK_SEGMENTATION;
    } else {
        return;
    }
    const auto reference = segmentationService->documentImage(side);
    if (!reference || !reference->image) return;
    AppLog::info(kSecurityServiceComponent, "Send Image From Segmentation");
    // Here the reference's own recorded size scales its corners into the frame.
    handOver(reference->image, cornersInFrame(*reference, reference->imageWidth, reference->imageHeight),
             isFullFrameForSecurityFeature());
}

void KavriSecurityService::startCountingDownTimer() {
    {
        platform::MutexLock guard(mutex_);
        // Any earlier countdown timer is cancelled first, so at most one stays pending.
        invalidate(countdownTimer_);
    }
    const int64_t interval = countdownInterval_.load();
    // A length of 0 or less makes no timer, and beginProcessedTime_ stays unset.
    if (interval <= 0) return;
    // The length comes from the server: held to an hour before it becomes a duration.
    const platform::Duration length = ServerDelay::durationOfSeconds(interval);
    // Stored in seconds since 1970, the unit getProcessedTime compares against.
    beginProcessedTime_.store(static_cast<double>(platform::wallClockMillis()) / 1000.0);
    // Asked for on the tracker's thread; the timer belongs to the main queue. A stop in between
    // clears countdownActive, and then no timer is made.
    std::weak_ptr<KavriSecurityService> weak = weak_from_this();
    platform::DispatchQueue::main().async([weak, length] {
        auto self = weak.lock();
        if (!self || !self->countdownActive_.load()) return;
        auto timer = platform::Timer::scheduledTimer(length, false, [weak](auto&) {
            if (auto service = weak.lock()) service->onCountDownimerFinished();
        });
        platform::MutexLock guard(self->mutex_);
        invalidate(self->countdownTimer_);
        self->countdownTimer_ = std::move(timer);
    });
}

void KavriSecurityService::onCountDownimerFinished() {
    // Only an active countdown ends capturing, so a timer firing after stop or reset just clears
    // the flag.
    if (countdownActive_.load()) {
        changeOwnStateTo(ServiceState::WAITING_FOR_INPUT);
        endCapturing();
    }
    countdownActive_.store(false);
}

// Callers switch to WAITING_FOR_INPUT first, so the watchdog is armed in that state; tracking then
// stops and the torch goes off.
void KavriSecurityService::endCapturing() {
    tryReconnectIfNeed();
    decativateTracking();
    setTorch(false);
}

void KavriSecurityService::tryReconnectIfNeed() {
    // Each arming bumps the index, so only the newest watchdog finds a matching index when it
    // fires. Example: armed as 3, then re-armed as 4 within 60 s; the first one wakes, sees 4, and
    // does nothing.
    const uint64_t armed = ++currentSessionIndex_;
    const ServiceState armedIn = getOwnState();
    std::weak_ptr<KavriSecurityService> weak = weak_from_this();
    // On the main queue, like every other user of the broker.
    platform::DispatchQueue::main().asyncAfter(platform::seconds(WATCHDOG_SECONDS), [weak, armed, armedIn] {
        // A watchdog armed outside WAITING_FOR_INPUT never acts. One armed inside that state acts
        // only if the service is still in it when the watchdog fires.
        if (armedIn != ServiceState::WAITING_FOR_INPUT) return;
        auto self = weak.lock();
        if (!self || self->getOwnState() != armedIn || self->currentSessionIndex_.load() != armed) return;
        self->restartChannel();
    });
}

void KavriSecurityService::restartChannel() {
    auto& broker = KavriServiceBroker::shared();
    broker.disconnect();
    broker.reconnect();
}

void KavriSecurityService::processResult(const DecodedFrame& data) {
    // The server answers every frame that went out before the verdict reached the step; only the
    // first answer of a run decides it, whether the step still runs or has stopped since.
    if (verdictTaken_.exchange(true)) {
        AppLog::info(kSecurityServiceComponent, "Response after the verdict ignored");
        return;
    }
    KavriTelvane::shared().recordEvent("Security Feature finished*");
    AppLog::info(kSecurityServiceComponent, "Received response");
    const SecurityFeatureResponse response(data);
    // Success needs a data map whose security entry is set. The run then ends through stop, which
    // clears tracking, both timers and the torch.
    if (response.hasDataMap() && response.data && response.data->security) {
        changeOwnStateTo(ServiceState::SUCCESS);
        stop();
        return;
    }
    // A reply during the countdown reports the failure, then waits for input with the watchdog
    // armed, as the countdown's end does.
    if (countdownActive_.load()) {
        changeOwnStateTo(ServiceState::FAILURE);
        changeOwnStateTo(ServiceState::WAITING_FOR_INPUT);
        endCapturing();
        return;
    }
    // A reply that comes before any tracked frame started the countdown ends the run outright:
    // tracking and torch go off, the state passes through FAILURE to STOPPED, and no watchdog is
    // armed.
    decativateTracking();
    changeOwnStateTo(ServiceState::FAILURE);
    setTorch(false);
    changeOwnStateTo(ServiceState::STOPPED);
}

void KavriSecurityService::proceed() {
    changeOwnStateTo(ServiceState::WAITING_FOR_INPUT);
    endCapturing();
}

void KavriSecurityService::stop() {
    // Holds lock for the whole teardown. The base stop runs last, after the torch, tracking and
    // both timers are cleared.
    lock.syncronize([&] {
        setTorch(false);
        decativateTracking();
        isTrackingEnabled_.store(false);
        {
            platform::MutexLock guard(mutex_);
            invalidate(trackingTimer_);
            invalidate(countdownTimer_);
        }
        countdownActive_.store(false);
        KavriServiceBase::stop();
    });
}

void KavriSecurityService::reset() {
    lock.syncronize([&] {
        resetCountdown();
        KavriServiceBase::reset();
    });
}

void KavriSecurityService::resetCountdown() {
    // Restores 30 s, so a length set by the instruction step lasts only until the next reset.
    countdownInterval_.store(DEFAULT_COUNTDOWN_SECONDS);
    countdownActive_.store(false);
}

float KavriSecurityService::getTotalProcessTime() const {
    const int64_t interval = countdownInterval_.load();
    // Example: 45 gives 45 s; 0 or -5 gives 30 s.
    return static_cast<float>(interval > 0 ? ServerDelay::boundedSeconds(interval) : DEFAULT_COUNTDOWN_SECONDS);
}

float KavriSecurityService::getProcessedTime() const {
    const double begin = beginProcessedTime_.load();
    if (begin <= 0) return 0;
    const double now = static_cast<double>(platform::wallClockMillis()) / 1000.0;
    // The max with 0 keeps a wall clock set backwards from yielding a negative time.
    return static_cast<float>(std::max(0.0, now - begin));
}

}  // namespace kavri
