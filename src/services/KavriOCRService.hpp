#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "basics/Lock.hpp"
#include "basics/PerformanceLogger.hpp"
#include "networking/websockets/data/ClassificationResult.hpp"
#include "networking/websockets/data/Corners.hpp"
#include "networking/websockets/data/OCRResult.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/Timer.hpp"
#include "services/KavriClassificationService.hpp"
#include "services/KavriSegmentationService.hpp"
#include "services/KavriServiceBase.hpp"
#include "services/system/KavriCaptureService.hpp"
#include "services/system/KavriTrackingService.hpp"
#include "services/system/KavriTrackingServiceProtocol.hpp"

namespace kavri {

/// What the server read from one document side: the fields in the reply's order and the number
/// of the document being read (1 for a second document).
class OCRResultData {
public:
    std::vector<std::shared_ptr<OCRResult>> results;
    int64_t documentNumber = 0;
};

/// The reading step (FRONT_OCR, BACK_OCR): sends one picture of the document side in an OCR
/// request and keeps the fields of the server's reply for the confirmation screen.
///
/// Two roads, by the segmentation step's capture mode:
/// - user-selected (default): 5.0 s after the start the frame the user took in the segmentation
///   step is sent, cropped to its document corners;
/// - automatic: tracked frames are cropped to the tracked document and sent, more than 1000 ms
///   apart; without any picture 5.0 s after the start a negative tracking confirmation goes out
///   and the service stops.
/// The picture that goes out is recorded in the frame store (by session state) for the
/// face-document step, and as the last sent picture for the feedback sheet.
///
/// Threads: start, stop, reset, processResult and the timer run on the main queue; tracker
/// results arrive on the tracker's thread and only queue work; cropping, encoding and sending
/// run on the serial queue "OCRServiceSender". `lock` is held by start, stop and reset, and is
/// taken before the base's state lock. The timer of a run is cancelled by stop() and by the next
/// start, and the sender queue looks at the own state again once a picture is made, so a step
/// that ended sends nothing more.
class KavriOCRService : public KavriServiceBase,
                        public KavriTrackingServiceListener,
                        public std::enable_shared_from_this<KavriOCRService> {
public:
    static constexpr double QUALITY = 0.6;
    /// Minimum gap between two pictures on the automatic road, milliseconds.
    static constexpr uint64_t THRESHOLD_IN_MS = 1000;
    static constexpr double TIMEOUT_SECONDS = 5.0;
    /// Width of the picture the segmentation step sent, whose pixels the kept corners are in.
    static constexpr float SEGMENTATION_WIDTH = 352.0f;

    KavriOCRService(std::shared_ptr<RequestSender> sender,
                    std::shared_ptr<KavriSegmentationService> segmentationService,
                    std::shared_ptr<KavriClassificationService> classificationService,
                    std::shared_ptr<KavriCaptureServiceProtocol> captureService,
                    std::shared_ptr<KavriTrackingServiceProtocol> trackingService);
    ~KavriOCRService() override;

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;
    void start(SessionState sessionState) override;
    void stop() override;
    void reset() override;
    void processResult(const DecodedFrame& data) override;

    /// A tracked frame (automatic road only).
    void onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) override;
    /// The 5.0 s timer's target.
    void runTimedCode();
    /// Ends this service's use of the tracker; called by stop().
    void decativateTracking();

    /// The last reply's data; none before a reply and after reset().
    std::shared_ptr<OCRResultData> result() const;
    /// Pictures handed to the sender since the last start.
    int imagesSentCounter() const { return imagesSentCounter_.load(); }

    const std::shared_ptr<KavriSegmentationService> segmentationService;
    const std::shared_ptr<KavriClassificationService> classificationService;
    const std::shared_ptr<KavriCaptureServiceProtocol> captureService;
    const std::shared_ptr<KavriTrackingServiceProtocol> trackingService;

private:
    /// Queues cropping, encoding and sending of one picture; `corners` are in the frame's pixels.
    void sendOCRRequest(const std::shared_ptr<KavriImage>& image, const std::shared_ptr<Corners>& corners);
    void sendOnQueue(const std::shared_ptr<KavriImage>& image, const std::shared_ptr<Corners>& corners);
    void cancelTimer();
    /// Puts a stopped tracker back onto the side's kept segmentation frame (automatic road).
    void resumeTracking();

    Lock lock;
    mutable std::mutex dataMutex_;  // a leaf guarding result_, classificationsToUse_ and timer_
    std::shared_ptr<OCRResultData> result_;
    std::vector<std::shared_ptr<ClassificationResult>> classificationsToUse_;
    std::shared_ptr<platform::Timer> timer_;
    std::atomic<int> imagesSentCounter_{0};
    /// Wall-clock ms when the last picture was handed to the sender; never reset.
    std::atomic<uint64_t> lastProcessedTimestamp_{0};
    PerformanceLogger logger{"OCRService", true};
    platform::DispatchQueue sendQueue{"OCRServiceSender"};
};

}  // namespace kavri
