/*
 * Implements the video-frame controller. configureMediaOutput() adds a video data output that
 * delivers portrait '420f' frames to captureOutput() on its own serial queue. startCapture() runs
 * the session, lays out the preview and publishes its geometry through KavriCaptureCameraInfo.
 * Each frame is counted for the optional FPS log, checked against the focus gate, deep-copied once
 * and handed to the delegate as a full and then a grayscale image.
 */
#include "basics/KavriCaptureController.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "basics/KavriCaptureCameraInfo.hpp"
#include "platform/dispatch/Clock.hpp"
#include "platform/foundation/SystemLog.hpp"

namespace kavri {

namespace {
// Seconds since the epoch as a double, from the wall clock in milliseconds.
double nowSeconds() {
    return static_cast<double>(platform::wallClockMillis()) / 1000.0;
}
}  // namespace

// Returns nullptr when the target cannot be created. Both buffers stay locked while the planes are
// copied and are unlocked in reverse order.
std::shared_ptr<platform::PixelBuffer> copy(platform::PixelBuffer& source) {
    auto target = platform::PixelBuffer::create(source.width(), source.height(), source.pixelFormat());
    if (!target) return nullptr;
    target->attachments = source.attachments;
    source.lockBaseAddress();
    target->lockBaseAddress();
    for (size_t plane = 0; plane < source.planeCount(); ++plane) {
        // Each row copies the smaller of the two strides so that neither row is overrun. The
        // pointers then advance by each buffer's own stride.
        const size_t rowBytes = std::min(source.bytesPerRowOfPlane(plane), target->bytesPerRowOfPlane(plane));
        const uint8_t* from = source.baseAddressOfPlane(plane);
        uint8_t* to = target->baseAddressOfPlane(plane);
        for (int row = 0; row < source.heightOfPlane(plane); ++row) {
            std::memcpy(to, from, rowBytes);
            from += source.bytesPerRowOfPlane(plane);
            to += target->bytesPerRowOfPlane(plane);
        }
    }
    target->unlockBaseAddress();
    source.unlockBaseAddress();
    return target;
}

// The constructor is private, so make() is the only way to get one. The controller must live in a
// shared_ptr because configureVideoOutput() calls shared_from_this().
std::shared_ptr<KavriCaptureController> KavriCaptureController::make() {
    return std::shared_ptr<KavriCaptureController>(new KavriCaptureController());
}

// Setting the start time here gives countNextFrame() a base even if startCapture() never resets
// it.
KavriCaptureController::KavriCaptureController() : fpsCounterStartTime_(nowSeconds()) {}

// Always reports success, even when there is no session and nothing was added.
std::optional<KavriCaptureError> KavriCaptureController::configureMediaOutput() {
    configureVideoOutput();
    return std::nullopt;
}

void KavriCaptureController::configureVideoOutput() {
    auto session = captureSession();
    // Without a session no output is made and no error is raised.
    if (!session) return;
    auto output = platform::CaptureVideoDataOutput::make();
    setCaptureOutput(output);
    // The controller registers itself as a weak delegate, so the output does not keep it alive.
    // Each configuration creates a new "SampleBuffer" queue.
    auto self = std::dynamic_pointer_cast<KavriCaptureController>(shared_from_this());
    output->setSampleBufferDelegate(std::weak_ptr<platform::CaptureVideoDataOutputSampleBufferDelegate>(self),
                                    std::make_shared<platform::DispatchQueue>("SampleBuffer"));
    // The output is stored before the session is asked to accept it, so captureOutput() returns it
    // even when the session refused it.
    if (session->canAddOutput(output)) session->addOutput(output);
    output->setAlwaysDiscardsLateVideoFrames(true);
    output->setPixelFormat(platform::PixelFormat::k420YpCbCr8BiPlanarFullRange);
    // Orientation and stabilisation are set only when the output returns a connection.
    if (auto connection = output->connection()) {
        connection->setVideoOrientation(platform::VideoOrientation::portrait);
        if (connection->isVideoStabilizationSupported() &&
            connection->preferredVideoStabilizationMode() != platform::VideoStabilizationMode::standard) {
            platform::SystemLog::print("KavriCaptureController: Set Stabilization Mode to Standard");
            connection->setPreferredVideoStabilizationMode(platform::VideoStabilizationMode::standard);
        }
    }
}

bool KavriCaptureController::startCapture(const PreviewView& withPreviewOn) {
    auto session = captureSession();
    // Without a prepared session nothing starts and false is returned.
    if (!session) {
        platform::SystemLog::print("ERROR: Capture not prepared");
        return false;
    }
    session->startRunning();
    if (withPreviewOn) {
        setupPreview(withPreviewOn);
        float cameraWidth = 1080, cameraHeight = 1920;
        // The rear camera's format is landscape, so its height becomes the portrait width. A 1920
        // × 1080 format gives 1080 × 1920. The 1080 × 1920 default applies when there is no rear
        // camera or a side is zero, and it applies even while the front camera is active.
        if (auto rear = rearCamera()) {
            const auto format = rear->activeFormatDimensions();
            if (format.width > 0 && format.height > 0) {
                cameraWidth = static_cast<float>(format.height);
                cameraHeight = static_cast<float>(format.width);
            }
        }
        const auto bounds = withPreviewOn->bounds();
        const auto preview = KavriCaptureCameraInfo::CameraInfo::forPreview({cameraWidth, cameraHeight}, bounds.size);
        KavriCaptureCameraInfo::shared().setCameraInfo(preview);
        // The layer is moved left by delta so the overhang is split evenly on both sides. For the
        // example geometry the frame is (−42.375, 0, 474.75, 844).
        if (auto layer = previewLayer()) layer->setFrame({-preview.delta, 0, preview.width, preview.height});
    }
    // Every start with counting on resets the average.
    if (debugFPSCounting_) {
        fpsCounterStartTime_ = nowSeconds();
        fpsFrameCounter_ = 0;
    }
    return true;
}

void KavriCaptureController::countNextFrame() {
    if (!debugFPSCounting_) return;
    fpsFrameCounter_ = fpsFrameCounter_ + 1;
    // Logs the average rate since the start (frames counted over elapsed seconds), not the rate of
    // the last frame.
    platform::SystemLog::print("CaptureController::FPS:" +
                               std::to_string(fpsFrameCounter_ / (nowSeconds() - fpsCounterStartTime_)));
}

void KavriCaptureController::captureOutput(platform::CaptureVideoDataOutput&,
                                           const std::shared_ptr<platform::SampleBuffer>& sampleBuffer,
                                           platform::CaptureConnection&) {
    // Counting happens before any gate, so dropped frames are counted too.
    countNextFrame();
    if (formatsToCapture_.empty()) return;
    if (!isCurrentCameraFocused() && !ignoreFocusCheck()) return;
    auto imageBuffer = sampleBuffer ? sampleBuffer->imageBuffer() : nullptr;
    if (!imageBuffer) return;
    // One copy backs both images, so they share pixels and are not bound to the sample buffer's
    // own pixel buffer.
    auto frame = copy(*imageBuffer);
    if (!frame) return;
    // Both images carry this one millisecond identifier.
    const uint64_t identifier = platform::wallClockMillis();
    if (formatsToCapture_.count(KavriImage::ImageFormat::full)) {
        // delegate() is looked up again for each image, so each image goes to whichever receiver
        // is current at that moment.
        if (auto receiver = delegate()) {
            receiver->receive(
                std::make_shared<KavriImage>(frame, KavriImage::ImageFormat::full, identifier, false, nullptr));
        }
    }
    if (formatsToCapture_.count(KavriImage::ImageFormat::grayscale)) {
        if (auto receiver = delegate()) {
            receiver->receive(
                std::make_shared<KavriImage>(frame, KavriImage::ImageFormat::grayscale, identifier, false, nullptr));
        }
    }
}

}  // namespace kavri
