/*
 * Runs the three selfie-related face steps and picks the work by session state on each start().
 * The frontal step registers with the frame store, and notify() takes one frame: automatically it
 * queues sendVerification() on sendQueue_. On the user-selected road takePicture() registers,
 * notify() keeps the frame for review, and keepPicture() queues the same send. The document step
 * sends the front reading record at half size. The comparison step waits out the minimum time
 * through a delayed task that stopGeneration_ cancels. processResult() maps replies to SUCCESS,
 * FAILURE or back to STARTED.
 */
#include "services/KavriFaceComparisonService.hpp"

#include <charconv>
#include <chrono>

#include "basics/AppLog.hpp"
#include "basics/BitmapExtensions.hpp"
#include "basics/KavriImageProcessor.hpp"
#include "kavri/KavriSDK.hpp"
#include "networking/websockets/DocumentImageVerificationRequest.hpp"
#include "networking/websockets/FaceComparisonRequest.hpp"
#include "networking/websockets/FaceComparisonResponse.hpp"
#include "networking/websockets/FaceDocumentImageVerificationResponse.hpp"
#include "networking/websockets/FrontalFaceImageVerificationRequest.hpp"
#include "networking/websockets/FrontalFaceImageVerificationResponse.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "platform/media/Jpeg.hpp"
#include "services/KavriTelvane.hpp"
#include "services/VerdictDescription.hpp"

namespace kavri {

namespace {

// Whole milliseconds: 5.0 s gives 5000.
constexpr uint64_t kMinimumMillis =
    static_cast<uint64_t>(KavriFaceComparisonService::MIN_EXECUTION_TIME_IN_SECONDS * 1000);

/// Seconds as the shortest decimal that reads back the same, with at least one decimal place
/// ("1.8", "5.0").
std::string secondsText(double seconds) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, seconds);
    std::string text(buffer, result.ptr);
    // Whole values print without a point ("5"), so ".0" is added. Exponent forms such as "1e+20"
    // are left as they are.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

}  // namespace

KavriFaceComparisonService::KavriFaceComparisonService(std::shared_ptr<RequestSender> sender,
                                                       std::shared_ptr<KavriDataCenter> dataCenter,
                                                       std::shared_ptr<KavriOCRService> ocrService,
                                                       std::shared_ptr<KavriCaptureServiceProtocol> captureService)
    : KavriServiceBase(std::move(sender)),
      dataCenter(std::move(dataCenter)),
      ocrService(std::move(ocrService)),
      captureService(std::move(captureService)),
      sendQueue_(std::make_unique<platform::DispatchQueue>("FaceComparisonSender")) {}

std::string KavriFaceComparisonService::name() const {
    return "FaceComparisonService";
}

std::vector<Command> KavriFaceComparisonService::resultCommands() const {
    return {Command::COMPARISON, Command::DOCUMENT_IMAGE_VERIFICATION, Command::FRONTAL_IMAGE_VERIFICATION};
}

std::vector<SessionState> KavriFaceComparisonService::launchStates() const {
    return {SessionState::FACE_COMPARISON, SessionState::FACE_DOCUMENT_IMAGE_VERIFICATION,
            SessionState::FACE_FRONTAL_IMAGE_VERIFICATION};
}

std::shared_ptr<KavriImage> KavriFaceComparisonService::lastImage() const {
    // The picture fields are read and written from the main queue, the frame store's queue and the
    // send queue, hence the lock on each access.
    platform::MutexLock guard(pictureMutex_);
    return lastImage_;
}

void KavriFaceComparisonService::setLastImage(std::shared_ptr<KavriImage> image) {
    platform::MutexLock guard(pictureMutex_);
    lastImage_ = std::move(image);
}

bool KavriFaceComparisonService::isTakingPictureManually() const {
    platform::MutexLock guard(pictureMutex_);
    return isTakingPictureManually_;
}

void KavriFaceComparisonService::setTakingPictureManually(bool value) {
    platform::MutexLock guard(pictureMutex_);
    isTakingPictureManually_ = value;
}

void KavriFaceComparisonService::start(SessionState state) {
    setSessionState(state);
    // The minimum time before the comparison counts from the session's first start.
    if (getOwnState() == ServiceState::INITIAL) initialStartTimestamp_ = platform::wallClockMillis();
    if (ifNotStarted()) {
        // When ifNotStarted() holds, requests still waiting in the sender are purged before the
        // base start.
        sender->purgeQueue();
        KavriServiceBase::start(state);
    } else if (state != SessionState::FACE_FRONTAL_IMAGE_VERIFICATION) {
        KavriServiceBase::start(state);
    }

    // Every step, the document and comparison ones too, puts the front camera in video mode and
    // unfreezes it.
    captureService->switchMode(ImageResolutionMode::video);
    captureService->unfreeze();
    captureService->switchToFrontCamera();

    // setSessionState() above has already stored the argument, so this matches it.
    switch (sessionState()) {
        case SessionState::FACE_FRONTAL_IMAGE_VERIFICATION:
            // The user-selected road waits for takePicture().
            if (!KavriSDK::shared().config().shouldSelfieSelectByUser) {
                // The service registers itself, which needs it to be owned by a shared_ptr.
                // notify() drops the registration on the first frame.
                dataCenter->addListener(KavriDataCenterContentType::Image, shared_from_this());
            }
            break;
        case SessionState::FACE_DOCUMENT_IMAGE_VERIFICATION: sendDocument(); break;
        case SessionState::FACE_COMPARISON: startComparison(); break;
        // Any other state ends the step at once.
        default: KavriServiceBase::stop(); break;
    }
}

void KavriFaceComparisonService::stop() {
    // Bumped before the base stop, so a comparison task already waiting on the main queue finds a
    // changed generation and sends nothing.
    ++stopGeneration_;
    KavriServiceBase::stop();
}

void KavriFaceComparisonService::reset() {
    ++stopGeneration_;
    {
        platform::MutexLock guard(pictureMutex_);
        lastImage_.reset();
        isTakingPictureManually_ = false;
    }
    // The generation was already bumped above, so the base stop is enough here.
    if (!ifNotStarted()) KavriServiceBase::stop();
    KavriServiceBase::reset();
}

void KavriFaceComparisonService::notify(KavriDataCenterContentType, const std::shared_ptr<platform::Object>& content) {
    // Outside the frontal step, and while STOPPED or INITIAL, frames are ignored and the
    // registration stays.
    if (sessionState() != SessionState::FACE_FRONTAL_IMAGE_VERIFICATION) return;
    const auto ownState = getOwnState();
    if (ownState == ServiceState::STOPPED || ownState == ServiceState::INITIAL) return;
    // Unregistering before handling means one registration yields at most one frame.
    dataCenter->removeListener(shared_from_this());
    if (isTakingPictureManually()) {
        auto frame = std::dynamic_pointer_cast<KavriImage>(content);
        if (!frame) return;
        setLastImage(std::move(frame));
        // The picture now waits for keepPicture() or retakePicture().
        changeOwnStateTo(ServiceState::WAITING_FOR_INPUT);
        return;
    }
    // Held weakly: if the service is gone when the queue runs, nothing is sent. The base stop is
    // called rather than stop(), so stopGeneration_ is left unchanged.
    sendQueue_->async([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->sendVerification();
            self->KavriServiceBase::stop();
        }
    });
}

void KavriFaceComparisonService::takePicture() {
    {
        // Check and set under one lock, so two quick taps register only one listener.
        platform::MutexLock guard(pictureMutex_);
        if (isTakingPictureManually_) return;
        isTakingPictureManually_ = true;
    }
    dataCenter->addListener(KavriDataCenterContentType::Image, shared_from_this());
}

void KavriFaceComparisonService::retakePicture() {
    {
        platform::MutexLock guard(pictureMutex_);
        // With the flag cleared, the next takePicture() can register again.
        isTakingPictureManually_ = false;
        lastImage_.reset();
    }
    changeOwnStateTo(ServiceState::STARTED);
}

void KavriFaceComparisonService::keepPicture() {
    sendQueue_->async([weak = weak_from_this()] {
        if (auto self = weak.lock()) {
            self->sendVerification();
            self->KavriServiceBase::stop();
        }
    });
}

void KavriFaceComparisonService::sendVerification() {
    bool manual = false;
    std::shared_ptr<KavriImage> frame;
    {
        platform::MutexLock guard(pictureMutex_);
        // The flag and the picture are copied together under the lock, so they match even if
        // retakePicture() runs meanwhile.
        manual = isTakingPictureManually_;
        frame = lastImage_;
    }
    // The automatic road sends the newest frame, which may be newer than the one that arrived.
    if (!manual) frame = dataCenter->getLastImage();
    if (!frame) return;
    // Example: a 1280 x 720 frame goes out at 640 x 360 with quality 0.7 on the automatic road. On
    // the user-selected road it goes out at full size with quality 0.8.
    const float scale = manual ? MANUAL_SELFIE_SCALE : AUTOMATIC_SELFIE_SCALE;
    const double quality = manual ? MANUAL_QUALITY : QUALITY;
    KavriImageProcessor::OrderBuilder order(frame);
    order.scaleFactor(scale);
    const auto picture = KavriImageProcessor::shared().process(*order.build());
    if (!picture) return;
    auto jpeg = platform::Jpeg::encode(*picture, quality);
    // Integer division: 1500 bytes log as 1 KB, and anything under 1024 bytes logs as 0 KB.
    AppLog::info(name(), "Sending image " + std::to_string(jpeg.size() / 1024) + " KB (" +
                             std::to_string(picture->pixelWidth()) + " x " + std::to_string(picture->pixelHeight()) +
                             ")");
    sender->send(std::make_shared<FrontalFaceImageVerificationRequest>(
        RequestFactory::nextRequestID(), RequestFactory::sessionKey(), sessionState(), std::move(jpeg)));
}

void KavriFaceComparisonService::sendDocument() {
    const auto reference = dataCenter->documentImage(SessionState::FRONT_OCR);
    // A missing record, image, bitmap or resized picture ends the method without sending, and the
    // state is left as it is.
    if (!reference || !reference->image) return;
    const auto bitmap = reference->image->bitmap();
    if (!bitmap) return;
    const auto picture = resized(bitmap, DOCUMENT_SCALE);
    if (!picture) return;
    auto jpeg = platform::Jpeg::encode(*picture, QUALITY);
    AppLog::info(name(), "Sending document image " + std::to_string(jpeg.size() / 1024) + " KB");
    // The recorded corners are in the frame's pixels; they shrink with the picture.
    auto corners = reference->corners ? reference->corners->multipliedBy(DOCUMENT_SCALE) : std::make_shared<Corners>();
    // A record without corners sends a default-built Corners.
    sender->send(std::make_shared<DocumentImageVerificationRequest>(RequestFactory::nextRequestID(),
                                                                    RequestFactory::sessionKey(), sessionState(),
                                                                    std::move(corners), std::move(jpeg)));
}

void KavriFaceComparisonService::startComparison() {
    const uint64_t now = platform::wallClockMillis();
    // A wall clock set back behind the first start counts as no time passed: the request then
    // waits the whole minimum once more, never longer.
    const uint64_t elapsed = now >= initialStartTimestamp_ ? now - initialStartTimestamp_ : 0;
    if (elapsed >= kMinimumMillis) {
        sendComparisonRequest();
        return;
    }
    // Example: a comparison start 1800 ms after the first start leaves 3200 ms, logged as "3.2 s".
    const uint64_t remaining = kMinimumMillis - elapsed;
    AppLog::info(name(),
                 "Waiting minimal time. Still to go: " + secondsText(static_cast<double>(remaining) / 1000) + " s");
    platform::DispatchQueue::main().asyncAfter(std::chrono::milliseconds(remaining),
                                               [weak = weak_from_this(), generation = stopGeneration_.load()] {
                                                   auto self = weak.lock();
                                                   if (self && self->stopGeneration_ == generation)
                                                       self->sendComparisonRequest();
                                               });
}

void KavriFaceComparisonService::sendComparisonRequest() {
    AppLog::info(name(), "Sending comparison request");
    sender->send(std::make_shared<FaceComparisonRequest>(RequestFactory::nextRequestID(), RequestFactory::sessionKey(),
                                                         sessionState()));
}

void KavriFaceComparisonService::processResult(const DecodedFrame& data) {
    // Every reply first sets RESPONSE_RECEIVED; the cases below may move the state on.
    changeOwnStateTo(ServiceState::RESPONSE_RECEIVED);
    // Parsed as a frontal reply to read the command that picks the case; the other cases parse the
    // frame again as their own reply type.
    const FrontalFaceImageVerificationResponse frontal(data);
    switch (frontal.command) {
        case Command::FRONTAL_IMAGE_VERIFICATION: {
            const bool result = frontal.data->result;
            AppLog::info(name(), std::string("Image Verification result: ") + (result ? "true" : "false"));
            KavriTelvane::shared().recordEvent("Frontal Image Verification finished*");
            // Only the user-selected road changes state here: a failed check returns to STARTED
            // for a new picture. The automatic road stays in RESPONSE_RECEIVED.
            if (isTakingPictureManually()) {
                setTakingPictureManually(false);
                if (!result) {
                    changeOwnStateTo(ServiceState::STARTED);
                } else if (frontal.nextState != SessionState::FACE_COMPARISON) {
                    // Before a comparison the success screen waits for the comparison's verdict.
                    changeOwnStateTo(ServiceState::SUCCESS);
                }
            }
            break;
        }
        case Command::DOCUMENT_IMAGE_VERIFICATION: {
            AppLog::info(name(), "Document Verification result: " +
                                     describeVerdict(verdictOf(FaceDocumentImageVerificationResponse(data))));
            break;
        }
        case Command::COMPARISON: {
            const auto verdict = verdictOf(FaceComparisonResponse(data));
            AppLog::info(name(), "Face Comparison result: " + describeVerdict(verdict));
            // A reply without a verdict is no match.
            changeOwnStateTo(verdict.value_or(false) ? ServiceState::SUCCESS : ServiceState::FAILURE);
            break;
        }
        default: break;
    }
    // Cleared after every reply, whatever its command.
    setTakingPictureManually(false);
}

}  // namespace kavri
