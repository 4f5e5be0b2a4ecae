#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "basics/IntervalExecutor.hpp"
#include "basics/Lock.hpp"
#include "basics/PerformanceLogger.hpp"
#include "networking/websockets/data/Corners.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/Mutex.hpp"
#include "platform/dispatch/Timer.hpp"
#include "services/KavriClassificationService.hpp"
#include "services/KavriSegmentationService.hpp"
#include "services/KavriServiceBase.hpp"
#include "services/system/KavriCaptureService.hpp"
#include "services/system/KavriDataCenter.hpp"
#include "services/system/KavriTrackingService.hpp"
#include "services/system/KavriTrackingServiceProtocol.hpp"

namespace kavri {

/// The security-feature step (FRONT_SECURITY_FEATURE, BACK_SECURITY_FEATURE): while the user
/// tilts the document under the torch, every tracked frame goes to the server (at most one per
/// 50 ms, half size, JPEG 0.6), cropped to the tracked document or as the whole frame.
///
/// - The tracker is put onto the document image the segmentation step kept (unless it still
///   runs from the reading step).
/// - The first tracked frame starts the countdown (30 s unless the instruction step set another
///   length); when it ends, capturing stops, the torch goes off and the service waits for the
///   verdict (WAITING_FOR_INPUT).
/// - When no tracked frame was handed over 15 s after the start, the kept segmentation image of
///   the side is sent once instead.
/// - A reconnect watchdog closes and reopens the channel when the service still waits 60 s after
///   entering WAITING_FOR_INPUT; only the newest armed watchdog can act.
/// - Frames keep going out until the verdict arrives, so the server may answer several of them:
///   the first reply after a start is the run's verdict, later ones are ignored until the next
///   start.
///
/// Threads: start, stop, reset, processResult, proceed, both timers and the watchdog run on the
/// main queue; tracker results arrive on the tracker's thread and only hand over to the rate
/// limiter; cropping, scaling, encoding and sending run on the serial queue
/// "SecurityServiceSender", and only while the service is RUNNING: a frame is handed to the
/// channel under the base's state lock, so none goes out after a state change has left RUNNING.
/// `lock` is held by start, stop and reset and is taken before the base's state lock.
class KavriSecurityService : public KavriServiceBase, public std::enable_shared_from_this<KavriSecurityService> {
public:
    static constexpr double QUALITY = 0.6;
    static constexpr int DEFAULT_COUNTDOWN_SECONDS = 30;
    static constexpr double FALLBACK_SECONDS = 15.0;
    static constexpr double WATCHDOG_SECONDS = 60.0;
    static constexpr uint64_t SEND_INTERVAL_MS = 50;
    /// Sent pictures are this fraction of the crop's or frame's size.
    static constexpr float SCALE = 0.5f;

    /// Relays tracker results to the service while it tracks. Ignoring is set when the service
    /// stops tracking and when the listener goes, so a late result on the tracker's thread
    /// reaches neither a stopped nor a destroyed service.
    class SecurityTrackingServiceListener : public KavriTrackingServiceListener {
    public:
        explicit SecurityTrackingServiceListener(std::weak_ptr<KavriSecurityService> service)
            : service_(std::move(service)) {}
        ~SecurityTrackingServiceListener() override { ignoreTrackingResult(); }
        void onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) override;
        void ignoreTrackingResult() { ignoreResult_.store(true); }

    private:
        std::atomic<bool> ignoreResult_{false};
        const std::weak_ptr<KavriSecurityService> service_;
    };

    KavriSecurityService(std::shared_ptr<RequestSender> sender, std::shared_ptr<KavriDataCenter> dataCenter,
                         std::shared_ptr<KavriSegmentationService> segmentationService,
                         std::shared_ptr<KavriClassificationService> classificationService,
                         std::shared_ptr<KavriCaptureServiceProtocol> captureService,
                         std::shared_ptr<KavriTrackingServiceProtocol> trackingService);
    ~KavriSecurityService() override;

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;
    void start(SessionState sessionState) override;
    void stop() override;
    void reset() override;
    void processResult(const DecodedFrame& data) override;
    /// The user goes on without waiting: WAITING_FOR_INPUT, watchdog armed, capturing ends.
    void proceed() override;

    /// Puts the tracker onto the kept document image (front side first) and listens to it.
    void activateTracking();
    /// Stops listening, stops the tracker, and lets the camera drop frames while focusing again.
    void decativateTracking();
    /// One tracked frame, on the tracker's thread.
    void onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result);

    /// The countdown length in whole seconds, as the server sent it; set by the instruction step
    /// before the start. The countdown and its progress bar hold it to one hour.
    void setCountdownInterval(int64_t interval) { countdownInterval_.store(interval); }
    int64_t getCountdownInterval() const { return countdownInterval_.load(); }
    /// The countdown length for the progress bar: the interval (at most an hour), or 30 s when it
    /// is not positive.
    float getTotalProcessTime() const;
    /// Seconds since the countdown began, never negative; 0 before it began.
    float getProcessedTime() const;
    bool isCountdownActive() const { return countdownActive_.load(); }
    void onStartedCountingDown() { countdownActive_.store(true); }
    /// What the countdown's end does.
    void onCountedDown() { onCountDownimerFinished(); }
    void resetCountdown();
    /// Seconds since 1970 when the countdown began; 0 while it has not begun.
    double beginProcessedTime() const { return beginProcessedTime_.load(); }

    /// Starts the 15 s fallback (replacing an earlier one).
    void startTrackingTimer();
    /// The fallback's target: sends the kept segmentation image of the side once, unless a
    /// tracked frame was handed over meanwhile.
    void sendSecurityRequestIfNeeded();
    /// Starts the countdown timer (replacing an earlier one) of the interval held to an hour; none
    /// for a length of 0 or less.
    void startCountingDownTimer();
    /// The countdown's target.
    void onCountDownimerFinished();
    bool shouldDisableFlashlightDuringSecurityFeature() const;

    const std::shared_ptr<KavriDataCenter> dataCenter;
    const std::shared_ptr<KavriSegmentationService> segmentationService;
    const std::shared_ptr<KavriClassificationService> classificationService;
    const std::shared_ptr<KavriCaptureServiceProtocol> captureService;
    const std::shared_ptr<KavriTrackingServiceProtocol> trackingService;

protected:
    /// Closes the channel (stopping every service) and opens it again; the watchdog's action.
    virtual void restartChannel();
    /// The picture that goes out for one frame, on the send queue: cropped to the corners'
    /// bounding box unless whole frames are sent, scaled by SCALE, JPEG at QUALITY (empty bytes
    /// when it does not encode). None when the image processor gives no picture.
    virtual std::optional<std::vector<uint8_t>> encodeFrame(const std::shared_ptr<KavriImage>& image,
                                                            const std::shared_ptr<Corners>& corners, bool isFullFrame);

private:
    /// Hands one frame to the rate limiter; `corners` are in the frame's pixels (none: whole frame).
    void handOver(const std::shared_ptr<KavriImage>& image, const std::shared_ptr<Corners>& corners, bool isFullFrame);
    void sendOnQueue(const std::shared_ptr<KavriImage>& image, const std::shared_ptr<Corners>& corners,
                     bool isFullFrame);
    void tryReconnectIfNeed();
    void setTorch(bool on);
    /// The ends of capturing shared by the countdown's end, proceed() and a failed verdict.
    void endCapturing();
    static void invalidate(std::shared_ptr<platform::Timer>& timer);

    Lock lock;
    std::shared_ptr<SegmentationResultData> segmentationResult_;  // main queue only
    PerformanceLogger logger{"SecurityService", true};

    std::atomic<bool> isTrackingEnabled_{false};
    std::atomic<int64_t> countdownInterval_{DEFAULT_COUNTDOWN_SECONDS};
    std::atomic<bool> countdownActive_{false};
    std::atomic<double> beginProcessedTime_{0};
    std::atomic<uint64_t> currentSessionIndex_{0};
    /// Set by the first reply processed after a start.
    std::atomic<bool> verdictTaken_{false};
    /// Guards the timers and the listener: the countdown is asked for on the tracker's thread.
    platform::Mutex mutex_;
    std::shared_ptr<platform::Timer> trackingTimer_ GUARDED_BY(mutex_);
    std::shared_ptr<platform::Timer> countdownTimer_ GUARDED_BY(mutex_);
    std::shared_ptr<SecurityTrackingServiceListener> trackingListener_ GUARDED_BY(mutex_);

    IntervalExecutor executor{SEND_INTERVAL_MS};
    platform::DispatchQueue sendQueue{"SecurityServiceSender"};
};

}  // namespace kavri
