#pragma once

#include <atomic>
#include <memory>

#include "platform/camera/CaptureTypes.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/media/PixelBuffer.hpp"

namespace kavri::platform {

class CaptureSession;
class CaptureDevice;

/// The link between a session's input and one output: orientation, stabilisation and mirroring
/// of the delivered pictures. Fields are atomic: they are set on the caller's thread and read on
/// the frame queue.
class CaptureConnection {
public:
    VideoOrientation videoOrientation() const { return orientation_.load(); }
    void setVideoOrientation(VideoOrientation orientation) { orientation_ = orientation; }
    bool isVideoStabilizationSupported() const { return true; }
    VideoStabilizationMode preferredVideoStabilizationMode() const { return stabilization_.load(); }
    void setPreferredVideoStabilizationMode(VideoStabilizationMode mode) { stabilization_ = mode; }
    /// While on (the default) the connection mirrors the picture of a camera that faces the user
    /// by itself, and the explicit setting is ignored.
    bool automaticallyAdjustsVideoMirroring() const { return adjustsMirroring_.load(); }
    void setAutomaticallyAdjustsVideoMirroring(bool adjusts) { adjustsMirroring_ = adjusts; }
    /// The explicit mirroring, read while automatic adjustment is off.
    bool isVideoMirrored() const { return mirrored_.load(); }
    void setVideoMirrored(bool mirrored) { mirrored_ = mirrored; }

private:
    std::atomic<VideoOrientation> orientation_{VideoOrientation::landscapeRight};
    std::atomic<VideoStabilizationMode> stabilization_{VideoStabilizationMode::off};
    std::atomic<bool> adjustsMirroring_{true};
    std::atomic<bool> mirrored_{false};
};

/// One camera frame as the session hands it out: the picture and its presentation time on the
/// current clock.
class SampleBuffer {
public:
    SampleBuffer(std::shared_ptr<PixelBuffer> imageBuffer, TimePoint presentationTime)
        : imageBuffer_(std::move(imageBuffer)), presentationTime_(presentationTime) {}
    /// The picture; nullptr for a sample without one.
    const std::shared_ptr<PixelBuffer>& imageBuffer() const { return imageBuffer_; }
    TimePoint presentationTime() const { return presentationTime_; }

private:
    std::shared_ptr<PixelBuffer> imageBuffer_;
    TimePoint presentationTime_;
};

/// Base of the session outputs. An output belongs to at most one session.
class CaptureOutput : public std::enable_shared_from_this<CaptureOutput> {
public:
    virtual ~CaptureOutput() = default;
    /// The output's video connection (always present in this layer).
    const std::shared_ptr<CaptureConnection>& connection() const { return connection_; }

protected:
    CaptureOutput() = default;

private:
    std::shared_ptr<CaptureConnection> connection_ = std::make_shared<CaptureConnection>();
};

/// The size of a device's picture as delivered through `connection`: its active format, turned to
/// portrait when the connection is portrait.
inline VideoDimensions deliveredDimensions(VideoDimensions activeFormat, const CaptureConnection& connection) {
    const auto orientation = connection.videoOrientation();
    const bool portrait =
        orientation == VideoOrientation::portrait || orientation == VideoOrientation::portraitUpsideDown;
    return portrait ? VideoDimensions{activeFormat.height, activeFormat.width} : activeFormat;
}

}  // namespace kavri::platform
