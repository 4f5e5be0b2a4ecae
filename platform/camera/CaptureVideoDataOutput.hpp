#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <opencv2/core.hpp>

#include "platform/camera/CaptureOutput.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/media/PixelBufferPool.hpp"

namespace kavri::platform {

class CaptureVideoDataOutput;

/// Receives the frames of a video data output, on the queue given with the delegate.
class CaptureVideoDataOutputSampleBufferDelegate {
public:
    virtual ~CaptureVideoDataOutputSampleBufferDelegate() = default;
    virtual void captureOutput(CaptureVideoDataOutput& output, const std::shared_ptr<SampleBuffer>& sampleBuffer,
                               CaptureConnection& connection) = 0;
};

/// Delivers every frame of the running session to its delegate, as a new pixel buffer of the
/// configured format ('420f' unless set otherwise), on the delegate's serial queue.
///
/// With alwaysDiscardsLateVideoFrames a frame that arrives while the delegate still handles the
/// previous one is dropped instead of queued.
class CaptureVideoDataOutput : public CaptureOutput {
public:
    static std::shared_ptr<CaptureVideoDataOutput> make() {
        return std::shared_ptr<CaptureVideoDataOutput>(new CaptureVideoDataOutput());
    }

    /// The delegate is held weakly and called on `queue`.
    void setSampleBufferDelegate(std::weak_ptr<CaptureVideoDataOutputSampleBufferDelegate> delegate,
                                 std::shared_ptr<DispatchQueue> queue);
    bool alwaysDiscardsLateVideoFrames() const { return discardsLate_.load(); }
    void setAlwaysDiscardsLateVideoFrames(bool discard) { discardsLate_ = discard; }
    /// The pixel format of the delivered buffers; a format the pixel buffers do not support is
    /// ignored.
    void setPixelFormat(OSType format);
    OSType pixelFormat() const { return format_.load(); }

    /// Frames dropped because the delegate was still busy.
    uint64_t droppedFrameCount() const { return dropped_.load(); }

    /// Called by the session on its frame queue with the rendered picture. Returns the pixel
    /// buffer handed to the delegate, or nullptr when the frame was not delivered.
    std::shared_ptr<PixelBuffer> deliver(const cv::Mat& bgr, TimePoint presentationTime);
    /// The picture in a buffer of the output's format; nullptr when it cannot be converted.
    ///
    /// Buffers come from the output's pool, as a camera's do: the one a delegate or the preview
    /// let go of is filled again, and a delegate that keeps a frame copies it. Two spare ones
    /// cover the frame being delivered while the one before is still shown.
    std::shared_ptr<PixelBuffer> pixelBufferOf(const cv::Mat& bgr);
    /// Frees the pool's buffers that no frame holds (the session stopped).
    void releaseUnusedBuffers() { pool_->releaseFreeBuffers(); }

private:
    CaptureVideoDataOutput() = default;

    static constexpr size_t kSpareBuffers = 2;

    std::mutex mutex_;
    std::weak_ptr<CaptureVideoDataOutputSampleBufferDelegate> delegate_;
    std::shared_ptr<DispatchQueue> queue_;
    std::atomic<bool> discardsLate_{true};
    std::atomic<OSType> format_{PixelFormat::k420YpCbCr8BiPlanarFullRange};
    std::shared_ptr<std::atomic<bool>> busy_ = std::make_shared<std::atomic<bool>>(false);
    std::atomic<uint64_t> dropped_{0};
    const std::shared_ptr<PixelBufferPool> pool_ = PixelBufferPool::make(kSpareBuffers);
};

}  // namespace kavri::platform
