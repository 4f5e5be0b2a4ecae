/*
 * Turns each picture the session renders into a pooled pixel buffer and posts it to the delegate's
 * queue. The delegate and queue are copied together under the mutex, so a concurrent
 * setSampleBufferDelegate never hands out a delegate paired with the wrong queue. A busy flag
 * shared with the posted task is set before posting and cleared after the delegate returns, and it
 * is what lets late frames be dropped.
 */
#include "platform/camera/CaptureVideoDataOutput.hpp"

#include "platform/media/FrameConversion.hpp"

namespace kavri::platform {

void CaptureVideoDataOutput::setSampleBufferDelegate(std::weak_ptr<CaptureVideoDataOutputSampleBufferDelegate> delegate,
                                                     std::shared_ptr<DispatchQueue> queue) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
    queue_ = std::move(queue);
}

void CaptureVideoDataOutput::setPixelFormat(OSType format) {
    if (PixelBuffer::isSupportedFormat(format)) format_ = format;
}

std::shared_ptr<PixelBuffer> CaptureVideoDataOutput::deliver(const cv::Mat& bgr, TimePoint presentationTime) {
    std::shared_ptr<DispatchQueue> queue;
    std::weak_ptr<CaptureVideoDataOutputSampleBufferDelegate> delegate;
    {
        std::lock_guard lock(mutex_);
        queue = queue_;
        delegate = delegate_;
    }
    if (!queue || delegate.expired()) return nullptr;
    // exchange sets the flag and reports whether a delivery was already in flight; with discarding
    // on, a true result counts a drop and returns before any conversion.
    if (discardsLate_ && busy_->exchange(true)) {
        ++dropped_;
        return nullptr;
    }
    // The flag is also set when late frames are queued, so turning discarding on later still sees
    // a delivery under way.
    busy_->store(true);
    auto sample = std::make_shared<SampleBuffer>(pixelBufferOf(bgr), presentationTime);
    auto self = std::static_pointer_cast<CaptureVideoDataOutput>(shared_from_this());
    // Capturing self keeps the output alive until the delegate call has run; the flag is cleared
    // even when the delegate is gone by then.
    queue->async([self, delegate, sample, busy = busy_] {
        if (auto receiver = delegate.lock()) receiver->captureOutput(*self, sample, *self->connection());
        busy->store(false);
    });
    return sample->imageBuffer();
}

std::shared_ptr<PixelBuffer> CaptureVideoDataOutput::pixelBufferOf(const cv::Mat& bgr) {
    auto buffer = pool_->buffer(bgr.cols, bgr.rows, format_);
    // nullptr when the pool gives no buffer or the picture cannot be converted into it.
    return buffer && FrameConversion::intoPixelBuffer(bgr, *buffer) ? buffer : nullptr;
}

}  // namespace kavri::platform
