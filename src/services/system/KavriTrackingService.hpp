#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "basics/KavriImage.hpp"
#include "basics/Lock.hpp"
#include "basics/Matrix3f.hpp"
#include "networking/websockets/data/Corners.hpp"
#include "platform/dispatch/DispatchSemaphore.hpp"
#include "platform/dispatch/Mutex.hpp"
#include "platform/media/PixelBuffer.hpp"
#include "services/system/KavriDataCenter.hpp"
#include "services/system/KavriTrackingServiceProtocol.hpp"
#include "tracker/KavriTracker.hpp"

namespace kavri {

/// What every tracking listener receives for each tracked frame, tracked or not.
struct KavriTrackingResult {
    bool successfull = false;
    /// Target units to full-resolution frame pixels, row-major (m11 … m33 = h00 … h22); zero when
    /// the frame was not tracked.
    Matrix3f homography;
    int32_t targetWidth = 0;  // target size in the homography's target units
    int32_t targetHeight = 0;
    uint64_t imageIdentifier = 0;  // of the tracked plane (ms since 1970); 0 when not tracked
    /// The newest full-colour frame of the frame store when the plane was taken.
    std::shared_ptr<KavriImage> image;

    /// The target rectangle's corners mapped into the frame by the homography, in the order
    /// top-left, top-right, bottom-right, bottom-left (frame pixels; a point whose third
    /// coordinate is 0 stays undivided, and may come out not finite).
    std::shared_ptr<Corners> corners() const;
};

/// Receives tracking results on the tracking service's background thread, with the service's
/// lock held: it must not add or remove tracking listeners or stop tracking from inside the call.
class KavriTrackingServiceListener {
public:
    virtual ~KavriTrackingServiceListener() = default;
    virtual void onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) = 0;
};

/// Runs the document tracker on the live camera stream. A step service starts tracking on a
/// document image and its corners; from then on, as the frame store's listener for grayscale
/// planes, the service tracks the newest plane whenever the store announces one, with at most one
/// frame in flight (announcements meanwhile are dropped), and hands every result to its
/// listeners in registration order.
///
/// Threads: `notify` runs on the frame store's notification queue; the start and each frame run
/// on the global queue, where the result closure and the listeners are called. The service must
/// be owned by a std::shared_ptr (its background work keeps it alive).
class KavriTrackingService : public KavriTrackingServiceProtocol,
                             public KavriDataCenterListener,
                             public std::enable_shared_from_this<KavriTrackingService> {
public:
    /// `dataCenter` is the frame store whose newest plane and image are tracked; it is held
    /// weakly because the store itself keeps the service as a listener.
    KavriTrackingService(std::shared_ptr<KavriTracker> tracker, std::weak_ptr<KavriDataCenter> dataCenter);
    ~KavriTrackingService() override;

    /// Puts the service on the frame store's grayscale planes (the identification screen does so
    /// when it shows the camera); once only, however often it is called.
    void start();
    /// Learns the document in `image` (a camera frame, or a still photo) with its corners in that
    /// image's coordinates, in the background; `result` is called there with the outcome. Returns
    /// at once.
    void startTracking(const std::shared_ptr<KavriImage>& image, const Corners& corners,
                       std::function<void(bool)> result) override;
    void stopTracking() override;
    bool isTrackingActive() const override { return trackingActive_.load(); }

    /// KavriDataCenterListener: a new plane was pushed; tracks the newest one unless inactive or busy.
    void notify(KavriDataCenterContentType contentType, const std::shared_ptr<platform::Object>& content) override;

    void addListener(const std::shared_ptr<KavriTrackingServiceListener>& listener) override;
    void removeListener(const std::shared_ptr<KavriTrackingServiceListener>& listener) override;

    bool debugFPSCounting() const { return debugFPSCounting_.load(); }
    void setDebugFPSCounting(bool enabled) { debugFPSCounting_.store(enabled); }

private:
    bool learnTarget(const std::shared_ptr<KavriImage>& image, const Corners& corners);
    void trackPlane(const std::shared_ptr<KavriImage>& plane, const std::shared_ptr<KavriImage>& image);
    /// Copies the luminance plane of a bi-planar 4:2:0 buffer into `yPlaneBuffer_`, rows packed.
    /// Null when the buffer has no readable luminance plane. Called with `planeMutex_` held.
    const uint8_t* storeYPlaneFrom(platform::PixelBuffer& buffer) REQUIRES(planeMutex_);
    void countNextFrame();

    std::vector<std::shared_ptr<KavriTrackingServiceListener>> listeners_ GUARDED_BY(lock_);
    Lock lock_;  // guards listeners_ and the writes of trackingActive_; held while listeners run
    platform::DispatchSemaphore processingSync_{1};  // one frame in flight
    std::atomic<bool> trackingActive_{false};
    const std::shared_ptr<KavriTracker> tracker_;
    const std::weak_ptr<KavriDataCenter> dataCenter_;

    // The reusable copy of one luminance plane. A start and a frame in flight both fill it and
    // hand it to the tracker; `planeMutex_` keeps either from overwriting it under the other.
    platform::Mutex planeMutex_;
    std::vector<uint8_t> yPlaneBuffer_ GUARDED_BY(planeMutex_);
    int yPlaneWidth_ GUARDED_BY(planeMutex_) = 0;
    int yPlaneHeight_ GUARDED_BY(planeMutex_) = 0;

    std::atomic<bool> debugFPSCounting_{false};
    std::mutex fpsMutex_;
    double fpsCounterStartTime_;  // seconds since 1970
    double fpsFrameCounter_ = 0;
};

}  // namespace kavri
