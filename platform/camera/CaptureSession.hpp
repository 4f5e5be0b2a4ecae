#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <vector>

#include "platform/camera/CaptureDevice.hpp"
#include "platform/camera/CaptureOutput.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/dispatch/DispatchQueue.hpp"

namespace kavri::platform {

/// A camera session: device inputs feed outputs while it runs.
///
/// While running it takes one frame per kFrameInterval of the current clock (30 per second; with
/// the manual clock one frame per advance of that interval) from its first input's device,
/// renders it on its own frame queue and hands it to every video data output, which deliver it on
/// their delegates' queues. Photo outputs render their stills from the same device.
///
/// Configuration calls are made on one thread at a time (the main queue or the set-up queue);
/// the frame path reads a snapshot taken under the session's mutex.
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
    int configurationCount() const { return configurations_.load(); }

    /// Starts and stops the frame clock; both return once the change is made.
    void startRunning();
    void stopRunning();
    bool isRunning() const;

    /// Frames taken from the device since the session was made.
    uint64_t frameCount() const { return frames_.load(); }
    /// The picture of the last frame a video data output delivered (the buffer its delegate got,
    /// in that output's format and orientation), kept for the on-screen preview; nullptr before
    /// the first. Any thread.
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

    mutable std::mutex mutex_;
    SessionPreset preset_ = SessionPreset::high;
    std::vector<std::shared_ptr<CaptureDeviceInput>> inputs_;
    std::vector<std::shared_ptr<CaptureOutput>> outputs_;
    bool running_ = false;
    uint64_t generation_ = 0;
    uint64_t scheduledId_ = 0;
    std::shared_ptr<Clock> clock_;
    std::atomic<int> configurations_{0};
    std::atomic<uint64_t> frames_{0};
    std::shared_ptr<PixelBuffer> latestFrame_;  // guarded by mutex_
    // A frame is being rendered or waits for the frame queue: a tick that comes while one is
    // pending is dropped, as a camera drops frames its consumer cannot take, so a slow
    // consumer (or a clock that runs faster than real time) never builds a backlog.
    std::atomic<bool> tickPending_{false};
    std::shared_ptr<DispatchQueue> frameQueue_ = std::make_shared<DispatchQueue>("CaptureSessionFrames");
};

}  // namespace kavri::platform
