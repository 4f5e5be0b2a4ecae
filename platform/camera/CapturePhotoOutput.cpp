/*
 * Takes a still by rendering the attached session's current camera view on the global queue,
 * converting it from BGR to RGBA and encoding it as JPEG at the settings' quality. The session is
 * held weakly and swapped under the mutex by attach, so a destroyed or stopped session yields a
 * device-not-available error instead of a photo.
 */
#include "platform/camera/CapturePhotoOutput.hpp"

#include <opencv2/imgproc.hpp>

#include "platform/camera/CaptureSession.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/media/Jpeg.hpp"

namespace kavri::platform {

void CapturePhotoOutput::attach(std::weak_ptr<CaptureSession> session) {
    std::lock_guard lock(mutex_);
    session_ = std::move(session);
}

void CapturePhotoOutput::setPreparedPhotoSettings(std::vector<CapturePhotoSettings> settings) {
    std::lock_guard lock(mutex_);
    prepared_ = std::move(settings);
}

std::vector<CapturePhotoSettings> CapturePhotoOutput::preparedPhotoSettings() const {
    std::lock_guard lock(mutex_);
    return prepared_;
}

void CapturePhotoOutput::capturePhoto(const CapturePhotoSettings& settings,
                                      std::shared_ptr<CapturePhotoCaptureDelegate> delegate) {
    ++requests_;
    std::weak_ptr<CaptureSession> weakSession;
    {
        std::lock_guard lock(mutex_);
        weakSession = session_;
    }
    // Keeps the output alive until the background work ends, so the delegate gets a valid
    // reference.
    auto self = std::static_pointer_cast<CapturePhotoOutput>(shared_from_this());
    DispatchQueue::global().async([self, weakSession, settings, delegate] {
        if (!delegate) return;
        auto session = weakSession.lock();
        // A stopped session leaves frame empty, so the error path runs.
        auto device = session && session->isRunning() ? session->currentDevice() : nullptr;
        cv::Mat frame;
        if (device) {
            // A portrait connection swaps sides: a 1920×1080 format gives a 1080×1920 still.
            const auto size = deliveredDimensions(device->activeFormatDimensions(), *self->connection());
            frame = session->renderCurrentView(cv::Size(size.width, size.height));
        }
        if (frame.empty()) {
            delegate->photoOutputDidFinishProcessing(
                *self, nullptr,
                CaptureError{CaptureError::kDomain, CaptureError::kDeviceIsNotAvailable, "no running camera"});
            return;
        }
        cv::Mat rgba;
        cv::cvtColor(frame, rgba, cv::COLOR_BGR2RGBA);
        auto bitmap = Bitmap::make(rgba);
        // A failed bitmap or encoding leaves jpeg empty, reported as a null photo with no error.
        auto jpeg = bitmap ? Jpeg::encode(*bitmap, settings.quality) : std::vector<uint8_t>{};
        delegate->photoOutputDidFinishProcessing(
            *self, jpeg.empty() ? nullptr : std::make_shared<CapturePhoto>(std::move(jpeg)), std::nullopt);
    });
}

}  // namespace kavri::platform
