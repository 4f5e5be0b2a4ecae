#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <thread>

#include "platform/camera/CaptureDevice.hpp"
#include "platform/camera/FrameSource.hpp"
#include "platform/camera/VideoNodeDiscovery.hpp"

namespace kavri::platform {

/// The capture object behind a live source. Made, used and destroyed on the source's reader
/// thread alone.
class VideoInput {
public:
    virtual ~VideoInput() = default;
    /// Opens the input; an error says why it cannot give frames.
    virtual std::optional<CaptureError> open() = 0;
    /// Waits for the next frame; false when the input gives no more.
    virtual bool grab() = 0;
    /// Decodes the grabbed frame; false (or an empty picture) for a frame that does not decode.
    virtual bool retrieve(cv::Mat& picture) = 0;
    /// The rate to read at; 0 for an input that gives frames at its own pace (a camera).
    virtual double framesPerSecond() const = 0;
};

/// A camera that shows what a live video input gives: a V4L2 device read through OpenCV's V4L2
/// backend (Motion-JPEG when offered, at the chosen size, one driver buffer), or a video file read
/// through its FFmpeg backend at the file's own frame rate, looping, which takes the same road
/// for tests and demos without a camera.
///
/// A reader thread of its own makes the input, reads it and destroys it: no other thread touches
/// the capture object. Each frame it reads replaces the one in a one-slot hand-over, so a slow
/// consumer gets the newest frame and never a backlog, and subscribers (the capture sessions that
/// run on the camera) are told of it. The reader starts with open() or the first subscription and
/// stops, releasing the device, when the last subscription ends.
///
/// When the input stops giving frames (the camera was unplugged), the reader logs it once and
/// ends; the newest frame stays in the slot, so the preview keeps its last picture, and no more
/// frames come until the camera is opened again. As a FrameSource it renders the newest frame,
/// scaled to cover the requested size and centre-cropped (a landscape camera frame gives the
/// portrait frame of the capture path).
class LiveCameraSource : public FrameSource, public CameraControls {
public:
    using InputFactory = std::function<std::unique_ptr<VideoInput>()>;

    /// A V4L2 camera node read at `size`.
    static std::shared_ptr<LiveCameraSource> device(const VideoNode& node, VideoDimensions size);
    /// A video file; a file that cannot be decoded fails open().
    static std::shared_ptr<LiveCameraSource> file(const std::string& path);
    /// Any input: `makeInput` runs on the reader thread each time the reader starts. `name`
    /// appears in log lines. `controlPath`, when given, is the camera node whose permission and
    /// controls the source reports and switches.
    LiveCameraSource(std::string name, InputFactory makeInput, std::string controlPath = {}, bool hasAutoFocus = false);
    ~LiveCameraSource() override;
    LiveCameraSource(const LiveCameraSource&) = delete;
    LiveCameraSource& operator=(const LiveCameraSource&) = delete;

    const std::string& name() const { return name_; }

    /// Starts the reader if it is not running and waits until the input is open; the input's
    /// error when it cannot be opened.
    std::optional<CaptureError> open() override;
    /// For a camera node the user may not open (no read and write permission).
    bool deniesAccess() const override;
    cv::Mat renderFrame(uint64_t index, cv::Size size) override;

    struct Frame {
        cv::Mat picture;      // 8-bit BGR, as read
        uint64_t number = 0;  // 1 for the first frame the source read; never repeats
        std::chrono::steady_clock::time_point readAt;
    };
    /// The frame in the hand-over slot: the newest the reader read.
    std::optional<Frame> newestFrame() const;
    uint64_t newestFrameNumber() const;

    /// `handler` runs on the reader thread after each new frame is in the slot; it must return
    /// quickly. Starts the reader when it is not running. Returns the subscription's token.
    uint64_t subscribe(std::function<void()> handler);
    /// Ends a subscription (a handler call under way may still finish). The last one stops the
    /// reader without waiting for it.
    void unsubscribe(uint64_t token);

    /// Waits up to `timeout` for a frame newer than `after`; false when none came (the reader
    /// ended or the time ran out).
    bool waitForFrame(uint64_t after, std::chrono::milliseconds timeout) const;
    /// Why the input gave no more frames, while the reader is ended that way; nothing otherwise.
    std::optional<std::string> failure() const;

    // CameraControls: the camera node's flash and focus controls.
    bool hasAutoFocus() const override { return hasAutoFocus_; }
    bool setTorch(bool on) override;
    bool setAutoFocus(bool on) override;

private:
    struct Reader;
    void startReader();

    const std::string name_;
    const InputFactory makeInput_;
    const std::string controlPath_;
    const bool hasAutoFocus_;
    const std::shared_ptr<Reader> reader_;
    std::mutex threadMutex_;  // serialises starting and joining the reader thread
    std::thread thread_;
};

}  // namespace kavri::platform
