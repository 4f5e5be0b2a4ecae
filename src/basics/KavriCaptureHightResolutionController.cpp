/*
 * Implements the still-photo controller. createCaptureSession() makes a photo-preset session, and
 * configureMediaOutput() attaches a photo output. startCapture() runs the session and schedules
 * the preview on the main queue. captureImage() asks the output for one photo with the controller
 * as its delegate. photoOutputDidFinishProcessing() decodes the JPEG data and hands the bitmap to
 * the delegate.
 */
#include "basics/KavriCaptureHightResolutionController.hpp"

#include "platform/dispatch/Clock.hpp"
#include "platform/media/Jpeg.hpp"

namespace kavri {

std::shared_ptr<KavriCaptureHightResolutionController> KavriCaptureHightResolutionController::make() {
    return std::shared_ptr<KavriCaptureHightResolutionController>(new KavriCaptureHightResolutionController());
}

// Replaces the base session step only to choose the photo preset. setCaptureSession() stores the
// session for the later set-up steps.
void KavriCaptureHightResolutionController::createCaptureSession() {
    auto session = platform::CaptureSession::make();
    session->setSessionPreset(platform::SessionPreset::photo);
    setCaptureSession(session);
}

std::optional<KavriCaptureError> KavriCaptureHightResolutionController::configureMediaOutput() {
    return configurePhotoOutput();
}

std::optional<KavriCaptureError> KavriCaptureHightResolutionController::configurePhotoOutput() {
    auto session = captureSession();
    // Unlike the video controller, a missing session is reported as an error.
    if (!session) return CameraControllerError::captureSessionIsMissing;
    auto output = platform::CapturePhotoOutput::make();
    setCaptureOutput(output);
    // Default settings are prepared ahead of any capture. The output stays stored even if the
    // session refuses it.
    output->setPreparedPhotoSettings({platform::CapturePhotoSettings{}});
    if (session->canAddOutput(output)) session->addOutput(output);
    return std::nullopt;
}

bool KavriCaptureHightResolutionController::startCapture(const PreviewView& withPreviewOn) {
    auto session = captureSession();
    if (!session) return false;
    session->startRunning();
    if (withPreviewOn) {
        // Both are held weakly, so the queued block keeps neither the controller nor the view
        // alive and does nothing if either is gone. The block is always queued, so the preview
        // appears after this call returns.
        std::weak_ptr<KavriBaseCaptureController> weak = weak_from_this();
        std::weak_ptr<platform::PreviewSurface> view = withPreviewOn;
        platform::DispatchQueue::main().async([weak, view] {
            auto self = weak.lock();
            auto surface = view.lock();
            if (self && surface) self->setupPreview(surface);
        });
    }
    return true;
}

void KavriCaptureHightResolutionController::captureImage() {
    auto session = captureSession();
    // Does nothing unless the session exists and is running.
    if (!session || !session->isRunning()) return;
    // Only a photo output can take a photo; any other stored output makes this a no-op.
    if (auto photoOutput = std::dynamic_pointer_cast<platform::CapturePhotoOutput>(captureOutput())) {
        photoOutput->capturePhoto(platform::CapturePhotoSettings{},
                                  std::dynamic_pointer_cast<KavriCaptureHightResolutionController>(shared_from_this()));
    }
}

// The error argument is not read. A missing photo, empty data or failed decode drops the result
// without notice.
void KavriCaptureHightResolutionController::photoOutputDidFinishProcessing(
    platform::CapturePhotoOutput&, const std::shared_ptr<platform::CapturePhoto>& photo,
    const std::optional<platform::CaptureError>&) {
    if (!photo) return;
    const auto& data = photo->fileDataRepresentation();
    if (data.empty()) return;
    auto decoded = platform::Jpeg::decode(data);
    if (!decoded) return;
    if (auto receiver = delegate()) {
        // The identifier is the time processing finished, not the time of the request.
        receiver->receive(std::make_shared<KavriImage>(nullptr, KavriImage::ImageFormat::full,
                                                       platform::wallClockMillis(), true, decoded));
    }
}

}  // namespace kavri
