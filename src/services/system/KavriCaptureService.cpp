/*
 * Owns two capture controllers and keeps a pointer to whichever is current, guarded by `mutex_`;
 * every forwarding call reads that pointer afresh, so it acts on the controller current at that
 * moment. Starting prepares the current controller asynchronously, then makes the service its
 * image receiver and starts capture on the remembered preview view. Received images flow into the
 * data center by format. The preview view is held weakly, so a mode switch restarts capture only
 * while the view still exists.
 */
#include "services/system/KavriCaptureService.hpp"

#include "basics/KavriCaptureController.hpp"
#include "basics/KavriCaptureHightResolutionController.hpp"
#include "platform/foundation/SystemLog.hpp"

namespace kavri {

std::shared_ptr<KavriCaptureService> KavriCaptureService::make(std::shared_ptr<KavriDataCenter> dataCenter) {
    // The constructor is private so that every instance is owned by a shared_ptr, which
    // weak_from_this() in startCurrentController() relies on.
    return std::shared_ptr<KavriCaptureService>(new KavriCaptureService(std::move(dataCenter)));
}

KavriCaptureService::KavriCaptureService(std::shared_ptr<KavriDataCenter> dataCenter)
    : cameraHightResolutionController_(KavriCaptureHightResolutionController::make()),
      cameraNormalController_(KavriCaptureController::make()),
      cameraController_(cameraNormalController_),
      dataCenter_(std::move(dataCenter)) {}

std::shared_ptr<KavriCaptureControllerProtocol> KavriCaptureService::cameraController() const {
    std::lock_guard lock(mutex_);
    return cameraController_;
}

ImageResolutionMode KavriCaptureService::currentImageResolutionMode() {
    return cameraController() == cameraHightResolutionController_ ? ImageResolutionMode::stillPhoto
                                                                  : ImageResolutionMode::video;
}

void KavriCaptureService::switchMode(ImageResolutionMode) {
    // Only a switch away from the still-photo controller does anything, whatever mode is passed:
    // it freezes that controller, makes the video-frame one current and restarts capture.
    if (cameraController() != cameraHightResolutionController_) return;
    cameraHightResolutionController_->freeze(true);
    {
        std::lock_guard lock(mutex_);
        cameraController_ = cameraNormalController_;
    }
    if (!previewUI_.expired()) startCurrentController();
}

void KavriCaptureService::start(const PreviewView& withPreviewOn) {
    previewUI_ = withPreviewOn;
    startCurrentController();
}

void KavriCaptureService::startCurrentController() {
    auto controller = cameraController();
    std::weak_ptr<KavriCaptureService> weak = weak_from_this();
    // The callback holds the controller taken here, not whichever is current when it runs, and
    // only a weak reference to the service, so a service destroyed before preparation ends is not
    // started; a preparation error is printed and capture still goes ahead.
    controller->prepare([weak, controller](const std::optional<KavriCaptureError>& error) {
        if (error) platform::SystemLog::print(describe(*error));
        auto self = weak.lock();
        if (!self) return;
        controller->setDelegate(std::weak_ptr<KavriImageReceiverProtocol>(self));
        controller->startCapture(self->previewUI_.lock());
    });
}

void KavriCaptureService::receive(const std::shared_ptr<KavriImage>& image) {
    if (!image) return;
    if (image->format() == KavriImage::ImageFormat::grayscale) {
        dataCenter_->pushNewPlane(image);
    } else {
        dataCenter_->pushNewImage(image);
    }
}

KavriCameraDimensions KavriCaptureService::currentCameraDimensions() {
    return cameraController()->currentCameraDimensions();
}
void KavriCaptureService::ignoreFocusCheck() {
    cameraController()->setIgnoreFocusCheck(true);
}
void KavriCaptureService::forceFocusCheck() {
    cameraController()->setIgnoreFocusCheck(false);
}
void KavriCaptureService::freeze() {
    cameraController()->freeze(true);
}
void KavriCaptureService::unfreeze() {
    cameraController()->freeze(false);
}
void KavriCaptureService::switchToFrontCamera() {
    cameraController()->switchToFrontCamera();
}
void KavriCaptureService::switchToRearCamera() {
    cameraController()->switchToRearCamera();
}

void KavriCaptureService::stop() {
    // Both controllers are told to stop, whichever one is current.
    cameraHightResolutionController_->stopCapture();
    cameraNormalController_->stopCapture();
}

bool KavriCaptureService::isFlashlightActive() {
    return cameraController()->isFlashlightOn();
}
void KavriCaptureService::setFlashlight(bool active) {
    cameraController()->setFlashlight(active);
}
float KavriCaptureService::cameraAngle() {
    return cameraController()->cameraAngle();
}

void KavriCaptureService::captureCurrentFrame() {
    // A frame is only requested when the still-photo controller is current; otherwise the call
    // does nothing.
    if (cameraController() == cameraHightResolutionController_) cameraHightResolutionController_->captureImage();
}

}  // namespace kavri
