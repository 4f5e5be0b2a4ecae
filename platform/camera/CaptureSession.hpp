#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <vector>

#include "platform/camera/CaptureDevice.hpp"
#include "platform/camera/CaptureOutput.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/dispatch/DispatchQueue.hpp"

namespace kavri::platform {

class LiveCameraSource;

/// A camera session: device inputs feed outputs while it runs.
///
/// While running it takes one frame per kFrameInterval of the current clock (30 per second; with
/// the manual clock one frame per advance of that interval) from its first input's device,
/// renders it on its own frame queue and hands it to every video data output, which deliver it on
/// their delegates' queues. A device with a live camera instead sets the pace: the session takes
/// each new frame the camera hands over as it comes, never the same frame twice, and the clock
/// takes none. Photo outputs render their stills from the same device.
///
/// Configuration calls are made on one thread at a time (the main queue or the set-up queue);
/// the frame path reads a snapshot taken under the session's mutex. Input changes between
/// beginConfiguration() and commitConfiguration() take effect together at the commit, so a
/// switch between two devices of one live camera keeps its reader running.
class CaptureSession : public std::enable_shared_from_this<CaptureSession> {
public:
    static constexpr Duration kFrameInterval = std::chrono::nanoseconds(1'000'000'000 / 30);

    static std::shared_ptr<CaptureSession> make();
    ~CaptureSession();

    SessionPreset sessionPreset() const;
    void setSessionPreset(SessionPreset preset);

    /// False when the input is already added, another device input is present (one camera at a
    /// time), or inputs are scripted to be refused.
    bool canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const;
    void addInput(const std::shared_ptr<CaptureDeviceInput>& input);
    void removeInput(const std::shared_ptr<CaptureDeviceInput>& input);
    std::vector<std::shared_ptr<CaptureDeviceInput>> inputs() const;

    bool canAddOutput(const std::shared_ptr<CaptureOutput>& output) const;
    void addOutput(const std::shared_ptr<CaptureOutput>& output);
    void removeOutput(const std::shared_ptr<CaptureOutput>& output);
    std::vector<std::shared_ptr<CaptureOutput>> outputs() const;

    void beginConfiguration();
    void commitConfiguration();
    /// Commits made so far.
    int configurationCount() const { return configurations_.load(); }

    /// Starts and stops the frame clock; both return once the change is made. Stopping frees the
    /// video data outputs' spare frame buffers.
    void startRunning();
    void stopRunning();
    bool isRunning() const;

    /// Frames taken from the device since the session was made (clock ticks, or new frames of a
    /// live camera).
    uint64_t frameCount() const { return frames_.load(); }
    /// The picture of the last frame, kept for the on-screen preview: the buffer the first video
    /// data output that delivered it handed its delegate, or, when none did (a delegate still
    /// busy), the same picture made for the first output, in its format and orientation. nullptr
    /// before the first frame. Any thread.
    std::shared_ptr<PixelBuffer> latestFrame() const;

    /// The device of the first input, or nullptr.
    std::shared_ptr<CaptureDevice> currentDevice() const;
    /// Renders the current device's view at `size`; empty without device or frame source.
    cv::Mat renderCurrentView(cv::Size size);

    /// Scripting: while false, every session refuses new inputs.
    static void setAcceptsInputs(bool accepts);

private:
    CaptureSession() = default;
    void scheduleTick(uint64_t generation, TimePoint deadline);
    void tick(uint64_t generation);
    /// Subscribes to the live camera of the first input while running, and ends a subscription
    /// that no longer applies. Outside a configuration only.
    void followLiveCamera();
    /// Called on the camera's reader thread for each new frame: queues its delivery.
    void liveFrameArrived();
    void deliverLiveFrame(uint64_t generation);
    /// Hands the picture `render` gives at each output's size to the video data outputs.
    void deliver(const CaptureDevice& device, TimePoint presentationTime,
                 const std::function<cv::Mat(cv::Size)>& render);

    mutable std::mutex mutex_;
    SessionPreset preset_ = SessionPreset::high;
    std::vector<std::shared_ptr<CaptureDeviceInput>> inputs_;
    std::vector<std::shared_ptr<CaptureOutput>> outputs_;
    bool running_ = false;
    int configurationDepth_ = 0;
    uint64_t generation_ = 0;
    uint64_t scheduledId_ = 0;
    std::shared_ptr<Clock> clock_;
    std::atomic<int> configurations_{0};
    std::atomic<uint64_t> frames_{0};
    std::shared_ptr<PixelBuffer> latestFrame_;      // guarded by mutex_
    std::shared_ptr<LiveCameraSource> liveCamera_;  // guarded by mutex_: subscribed to while set
    uint64_t liveToken_ = 0;                        // guarded by mutex_
    // The last live frame delivered, by camera: read and written on the frame queue only.
    std::shared_ptr<LiveCameraSource> deliveredCamera_;
    uint64_t deliveredNumber_ = 0;
    // A frame is being rendered or waits for the frame queue: a tick that comes while one is
    // pending is dropped, as a camera drops frames its consumer cannot take, so a slow
    // consumer (or a clock that runs faster than real time) never builds a backlog.
    std::atomic<bool> tickPending_{false};
    std::shared_ptr<DispatchQueue> frameQueue_ = std::make_shared<DispatchQueue>("CaptureSessionFrames");
};

}  // namespace kavri::platform
