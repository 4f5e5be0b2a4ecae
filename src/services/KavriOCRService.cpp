#include "services/KavriOCRService.hpp"

#include <algorithm>
#include <cmath>

#include "basics/AppLog.hpp"
#include "basics/ExtLog.hpp"
#include "basics/KavriImageProcessor.hpp"
#include "networking/websockets/OcrRequest.hpp"
#include "networking/websockets/OcrResponse.hpp"
#include "networking/websockets/TrackingConfirmationRequest.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/media/Jpeg.hpp"
#include "store/KavriCachedDataProvider.hpp"

namespace kavri {

namespace {

const std::string kComponent = "OCRService";

/// The segmentation side whose kept frame a reading state sends.
std::optional<SessionState> segmentationSide(SessionState reading) {
    if (reading == SessionState::FRONT_OCR) return SessionState::FRONT_SEGMENTATION;
    if (reading == SessionState::BACK_OCR) return SessionState::BACK_SEGMENTATION;
    return std::nullopt;
}

/// Whether the corners' bounding box lies within the frame. Corners that are not finite (a
/// point projected to infinity) never do.
bool insideFrame(const Corners& corners, const KavriImage& image) {
    const auto values = corners.array();
    if (!std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); })) return false;
    const auto box = corners.cgRect();
    return box.x() >= 0 && box.y() >= 0 && std::trunc(box.x() + box.width()) <= image.width() &&
           std::trunc(box.y() + box.height()) <= image.height();
}

}  // namespace

KavriOCRService::KavriOCRService(std::shared_ptr<RequestSender> sender,
                                 std::shared_ptr<KavriSegmentationService> segmentationService,
                                 std::shared_ptr<KavriClassificationService> classificationService,
                                 std::shared_ptr<KavriCaptureServiceProtocol> captureService,
                                 std::shared_ptr<KavriTrackingServiceProtocol> trackingService)
    : KavriServiceBase(std::move(sender)),
      segmentationService(std::move(segmentationService)),
      classificationService(std::move(classificationService)),
      captureService(std::move(captureService)),
      trackingService(std::move(trackingService)) {}

KavriOCRService::~KavriOCRService() {
    cancelTimer();
}

std::string KavriOCRService::name() const {
    return "OCRService";
}

std::vector<Command> KavriOCRService::resultCommands() const {
    return {Command::OCR};
}

std::vector<SessionState> KavriOCRService::launchStates() const {
    return {SessionState::FRONT_OCR, SessionState::BACK_OCR};
}

std::shared_ptr<OCRResultData> KavriOCRService::result() const {
    std::lock_guard guard(dataMutex_);
    return result_;
}

void KavriOCRService::start(SessionState state) {
    lock.syncronize([&] {
        imagesSentCounter_.store(0);
        if (!ifNotStarted()) return;
        setSessionState(state);
        KavriServiceBase::start(state);
        if (classificationService && classificationService->result->classification()) {
            std::lock_guard guard(dataMutex_);
            classificationsToUse_ = {classificationService->result->classification()};
        }
        if (captureService) captureService->forceFocusCheck();
        changeOwnStateTo(ServiceState::RUNNING);
        logger.start();
        if (trackingService) {
            if (auto self = weak_from_this().lock()) trackingService->addListener(self);
            resumeTracking();
        }
        // A timer of an earlier run must not fire into this one.
        cancelTimer();
        std::weak_ptr<KavriOCRService> weak = weak_from_this();
        auto timer = platform::Timer::scheduledTimer(platform::seconds(TIMEOUT_SECONDS), false, [weak](auto&) {
            if (auto self = weak.lock()) self->runTimedCode();
        });
        std::lock_guard guard(dataMutex_);
        timer_ = std::move(timer);
    });
}

void KavriOCRService::resumeTracking() {
    // The tracking confirmation leaves the tracker on the document for this step. A reading step
    // started again without it (after a reconnect, whose disconnect stopped every service and
    // with them the tracker) would wait for tracked frames that never come.
    if (trackingService->isTrackingActive() || !segmentationService || segmentationService->shouldOCRSelectByUser())
        return;
    const auto side = segmentationSide(sessionState());
    if (!side) return;
    const auto reference = segmentationService->documentImage(*side);
    const auto corners = reference ? reference->cornersInFrame() : nullptr;
    if (!corners) return;
    AppLog::info(kComponent, "Tracking resumed on the kept document image");
    trackingService->startTracking(reference->image, *corners, [](bool) {});
}

void KavriOCRService::cancelTimer() {
    std::shared_ptr<platform::Timer> timer;
    {
        std::lock_guard guard(dataMutex_);
        timer = std::move(timer_);
    }
    if (timer) timer->invalidate();
}

void KavriOCRService::onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) {
    if (!result || !segmentationService || segmentationService->shouldOCRSelectByUser()) return;
    logger.countMeasurement("Tracking Total");
    if (!result->successfull) return;
    logger.countMeasurement("Tracking Success");

    // A clock set back (now before the last picture) counts as due rather than blocking the road.
    const uint64_t now = platform::wallClockMillis();
    const uint64_t last = lastProcessedTimestamp_.load();
    if (now >= last && now - last <= THRESHOLD_IN_MS) return;

    const auto corners = result->corners();
    const auto image = result->image;
    if (!image) {
        AppLog::warn(kComponent, "Image not found in cache ");
        return;
    }
    if (!insideFrame(*corners, *image)) {
        AppLog::warn(kComponent, "Image is out of box");
        return;
    }
    sendOCRRequest(image, corners);
}

void KavriOCRService::sendOCRRequest(const std::shared_ptr<KavriImage>& image,
                                     const std::shared_ptr<Corners>& corners) {
    std::weak_ptr<KavriOCRService> weak = weak_from_this();
    sendQueue.async([weak, image, corners] {
        if (auto self = weak.lock()) self->sendOnQueue(image, corners);
    });
}

void KavriOCRService::sendOnQueue(const std::shared_ptr<KavriImage>& image, const std::shared_ptr<Corners>& corners) {
    if (getOwnState() != ServiceState::RUNNING) return;
    logger.markMeasurement("Send Queue Processing");
    logger.startMeasuring("OCRSend");
    logger.startMeasuring("Process Image");

    KavriImageProcessor::OrderBuilder order(image);
    if (!corners->isEmpty()) order.crop(corners->cgRect());
    const auto picture = KavriImageProcessor::shared().process(*order.build());
    if (!picture) return;
    const auto jpeg = platform::Jpeg::encode(*picture, QUALITY);
    // The step may have ended while the picture was made (its verdict came in, or the session
    // stopped it): sent now, the picture would reach the server during the next step, and its
    // reply would be taken for this step's.
    if (getOwnState() != ServiceState::RUNNING) return;

    logger.stopMeasuring("Process Image");
    logger.startMeasuring("Send Image");
    AppLog::info(kComponent, "Sending image " + std::to_string(jpeg.size() / 1024) + " KB ");

    std::vector<std::shared_ptr<ClassificationResult>> classifications;
    {
        std::lock_guard guard(dataMutex_);
        classifications = classificationsToUse_;
    }
    if (classifications.empty())
        ExtLog::remember(kComponent, "Missing necessary classification", ExternalLogLevel::warning);

    KavriCachedDataProvider::shared().setLastSendingImage(std::make_shared<LastSendingImage>(image, corners, nullptr));
    // The face-document step sends this side's picture later: the whole frame with the corners
    // in its pixels, so that it can scale both alike.
    const auto state = sessionState();
    if (segmentationService && segmentationService->dataCenter) {
        segmentationService->dataCenter->setDocumentImage(
            state, std::make_shared<DocumentImageReference>(image, corners, image->width(), image->height()));
    }

    // The image processor's pictures have scale 1: corners relative to the crop are pixels of
    // the sent picture.
    const auto sentCorners = corners->normalized();
    sender->send(std::make_shared<OcrRequest>(RequestFactory::nextRequestID(), RequestFactory::sessionKey(), state,
                                              jpeg, sentCorners, "de", classifications));

    imagesSentCounter_.fetch_add(1);
    logger.stopMeasuring("Send Image");
    logger.log(jpeg.size());
    lastProcessedTimestamp_.store(platform::wallClockMillis());
    logger.stopMeasuring("OCRSend");
}

void KavriOCRService::runTimedCode() {
    if (imagesSentCounter_.load() != 0) return;
    const auto state = sessionState();
    if (segmentationService && segmentationService->shouldOCRSelectByUser()) {
        const auto side = segmentationSide(state);
        if (!side) return;
        const auto entry = segmentationService->documentImage(*side);
        if (!entry || !entry->image || !entry->corners) return;
        const float factor = static_cast<float>(entry->image->width()) / SEGMENTATION_WIDTH;
        sendOCRRequest(entry->image, entry->corners->multipliedBy(factor));
        return;
    }
    AppLog::info(kComponent, "Timeout - No tracking. Sending confirmation request FALSE");
    sender->send(std::make_shared<TrackingConfirmationRequest>(RequestFactory::nextRequestID(),
                                                               RequestFactory::sessionKey(), state, false));
    stop();
}

void KavriOCRService::processResult(const DecodedFrame& data) {
    AppLog::info(kComponent, "Received response");
    const OcrResponse response(data);
    auto received = std::make_shared<OCRResultData>();
    const bool hasPayload = response.hasDataMap() && response.data;
    if (hasPayload) {
        received->documentNumber = response.data->documentNumber;
        received->results = response.data->ocrResults;
        AppLog::info(kComponent, "document Number: " + std::to_string(received->documentNumber));
    }
    {
        std::lock_guard guard(dataMutex_);
        result_ = received;
    }
    // Pictures of this step still waiting to go out are dropped once the verdict is in.
    if (hasPayload && response.data->ocrSuccess) {
        AppLog::info(kComponent, "SUCCESS");
        sender->purgeQueue();
        changeOwnStateTo(ServiceState::SUCCESS);
        changeOwnStateTo(ServiceState::RESPONSE_RECEIVED);
    } else {
        AppLog::info(kComponent, "FAILURE");
        sender->purgeQueue();
        changeOwnStateTo(ServiceState::FAILURE);
    }
    stop();
}

void KavriOCRService::decativateTracking() {
    logger.stop();
    if (!trackingService) return;
    if (auto self = weak_from_this().lock()) trackingService->removeListener(self);
    trackingService->stopTracking();
}

void KavriOCRService::stop() {
    lock.syncronize([&] {
        cancelTimer();
        decativateTracking();
        KavriServiceBase::stop();
    });
}

void KavriOCRService::reset() {
    lock.syncronize([&] {
        {
            std::lock_guard guard(dataMutex_);
            result_.reset();
        }
        KavriServiceBase::reset();
    });
}

}  // namespace kavri
