/*
 * Drives a camera capture session from permission check to teardown. prepare checks camera
 * authorisation and leads to setupCamera, which builds the session, devices, inputs and output in
 * order on a private queue and reports back on the main queue; a generation counter lets
 * stopCapture or a newer set-up cancel one in flight. Session, cameras, inputs, output and preview
 * layer are shared state read and written under stateMutex_, while the camera position and set-up
 * flag are kept outside it. Preview, switching, torch and freeze act on whatever session is
 * current and do nothing without one.
 */
#include "basics/KavriBaseCaptureController.hpp"

#include <algorithm>
#include <functional>

#include "basics/KavriCameraAccessHooks.hpp"
#include "platform/camera/CaptureVideoDataOutput.hpp"
#include "platform/foundation/SystemLog.hpp"

namespace kavri {

using platform::CaptureDevicePosition;

// Covers every enumerator; the trailing return handles values outside them.
const char* toString(CameraControllerError error) {
    switch (error) {
        case CameraControllerError::captureSessionAlreadyRunning: return "captureSessionAlreadyRunning";
        case CameraControllerError::captureSessionIsMissing: return "captureSessionIsMissing";
        case CameraControllerError::inputsAreInvalid: return "inputsAreInvalid";
        case CameraControllerError::invalidOperation: return "invalidOperation";
        case CameraControllerError::noCamerasAvailable: return "noCamerasAvailable";
        case CameraControllerError::unknown: return "unknown";
    }
    return "unknown";
}

std::string describe(const KavriCaptureError& error) {
    // The error is either the controller's own code, named by toString, or a platform capture
    // error with its own description.
    if (auto* own = std::get_if<CameraControllerError>(&error)) return toString(*own);
    return std::get<platform::CaptureError>(error).description();
}

KavriBaseCaptureController::~KavriBaseCaptureController() {
    // stopCapture() without virtual dispatch: the subclass part is already gone.
    std::shared_ptr<platform::CaptureSession> session;
    std::shared_ptr<platform::CaptureOutput> output;
    std::shared_ptr<platform::CaptureVideoPreviewLayer> layer;
    {
        platform::MutexLock lock(stateMutex_);
        session = std::move(captureSession_);
        output = std::move(captureOutput_);
        layer = std::move(previewLayer_);
    }
    if (!session) return;
    session->stopRunning();
    if (output) session->removeOutput(output);
    if (layer) layer->removeFromSuperlayer();
}

void KavriBaseCaptureController::setDelegate(std::weak_ptr<KavriImageReceiverProtocol> delegate) {
    platform::MutexLock lock(stateMutex_);
    delegate_ = std::move(delegate);
}

std::shared_ptr<KavriImageReceiverProtocol> KavriBaseCaptureController::delegate() const {
    platform::MutexLock lock(stateMutex_);
    // Only a weak reference is kept, so this returns null once the receiver is gone.
    return delegate_.lock();
}

std::shared_ptr<platform::CaptureSession> KavriBaseCaptureController::captureSession() const {
    platform::MutexLock lock(stateMutex_);
    return captureSession_;
}

void KavriBaseCaptureController::setCaptureSession(std::shared_ptr<platform::CaptureSession> session) {
    platform::MutexLock lock(stateMutex_);
    captureSession_ = std::move(session);
}

std::shared_ptr<platform::CaptureDevice> KavriBaseCaptureController::frontCamera() const {
    platform::MutexLock lock(stateMutex_);
    return frontCamera_;
}

std::shared_ptr<platform::CaptureDevice> KavriBaseCaptureController::rearCamera() const {
    platform::MutexLock lock(stateMutex_);
    return rearCamera_;
}

std::shared_ptr<platform::CaptureDeviceInput> KavriBaseCaptureController::frontCameraInput() const {
    platform::MutexLock lock(stateMutex_);
    return frontCameraInput_;
}

std::shared_ptr<platform::CaptureDeviceInput> KavriBaseCaptureController::rearCameraInput() const {
    platform::MutexLock lock(stateMutex_);
    return rearCameraInput_;
}

std::shared_ptr<platform::CaptureVideoPreviewLayer> KavriBaseCaptureController::previewLayer() const {
    platform::MutexLock lock(stateMutex_);
    return previewLayer_;
}

std::shared_ptr<platform::CaptureOutput> KavriBaseCaptureController::captureOutput() const {
    platform::MutexLock lock(stateMutex_);
    return captureOutput_;
}

void KavriBaseCaptureController::setCaptureOutput(std::shared_ptr<platform::CaptureOutput> output) {
    platform::MutexLock lock(stateMutex_);
    captureOutput_ = std::move(output);
}

void KavriBaseCaptureController::setIgnoreFocusCheck(bool ignore) {
    ignoreFocusCheck_ = ignore;
}

void KavriBaseCaptureController::prepare(CompletionHandler completionHandler) {
    // Each status is logged; restricted and denied only log and show the settings popup when a
    // presenter is registered.
    switch (platform::CaptureDevice::authorizationStatus(platform::MediaType::video)) {
        case platform::AuthorizationStatus::notDetermined:
            platform::SystemLog::print("cameraAuthorizationStatus=notDetermined");
            // Not yet asked: the system prompt is shown and set-up follows its answer.
            requestAccess(platform::MediaType::video, std::move(completionHandler));
            break;
        case platform::AuthorizationStatus::restricted:
        case platform::AuthorizationStatus::denied: {
            const bool restricted = platform::CaptureDevice::authorizationStatus(platform::MediaType::video) ==
                                    platform::AuthorizationStatus::restricted;
            platform::SystemLog::print(restricted ? "cameraAuthorizationStatus=restricted"
                                                  : "cameraAuthorizationStatus=denied");
            if (auto presenter = KavriCameraAccessHooks::settingsPresenter()) presenter->showCameraSettingPopup();
            break;
        }
        case platform::AuthorizationStatus::authorized:
            platform::SystemLog::print("cameraAuthorizationStatus=authorized");
            setupCamera(std::move(completionHandler));
            break;
    }
}

void KavriBaseCaptureController::requestAccess(platform::MediaType cameraMediaType,
                                               CompletionHandler completionHandler) {
    if (auto analytics = KavriCameraAccessHooks::analytics()) analytics->recordEvent("Camera Access Request shown");
    // Weak so that a controller released while the prompt is open is not kept alive by the
    // callback.
    std::weak_ptr<KavriBaseCaptureController> weak = weak_from_this();
    platform::CaptureDevice::requestAccess(cameraMediaType, [weak, completionHandler](bool granted) {
        if (auto analytics = KavriCameraAccessHooks::analytics()) {
            analytics->recordEvent(granted ? "Camera Access - OK" : "Camera Access - Cancel Button");
        }
        // Both answers go on to the set-up: after a refusal its input creation fails and that
        // error reaches the handler.
        platform::DispatchQueue::main().sync([&] {
            // A controller destroyed in the meantime is skipped.
            if (auto self = weak.lock()) self->setupCamera(completionHandler);
        });
    });
}

void KavriBaseCaptureController::setupCamera(CompletionHandler completionHandler) {
    // Once a set-up has succeeded, later calls report success at once on the caller's thread,
    // until stopCapture clears the flag.
    if (wasSetupSuccess_) {
        if (completionHandler) completionHandler(std::nullopt);
        return;
    }
    // Each set-up takes a new generation; stopCapture and later set-ups increment it too, which
    // marks this one as overtaken.
    const uint64_t generation = ++setupGeneration_;
    // Every set-up chooses the camera afresh: a position left from an earlier session would keep
    // the only (front) camera out of the new one.
    currentCameraPosition_ = CameraPosition::unknown;
    // A new queue for each set-up keeps the device work off the calling thread.
    auto prepareQueue = std::make_shared<platform::DispatchQueue>("prepare");
    std::weak_ptr<KavriBaseCaptureController> weak = weak_from_this();
    // The block holds its queue so that the queue lives until the set-up has run.
    prepareQueue->async([weak, completionHandler, prepareQueue, generation]() mutable {
        // Drops the block's own reference now that it runs, so queue and block do not keep each
        // other alive.
        prepareQueue.reset();
        auto self = weak.lock();
        if (!self) return;
        // Example: this set-up got generation 3; a stopCapture in between raises it to 4, so the
        // next check sees 4 != 3.
        const auto overtaken = [&] { return self->setupGeneration_.load() != generation; };
        std::shared_ptr<platform::CaptureSession> built;
        std::optional<KavriCaptureError> error;
        // The stages run in this order: session, cameras, inputs, output; the first error ends the
        // run.
        const std::function<void()> steps[] = {
            [&] {
                self->createCaptureSession();
                built = self->captureSession();
            },
            [&] { error = self->configureCaptureDevices(); },
            [&] { error = self->configureDeviceInputs(); },
            [&] { error = self->configureMediaOutput(); },
        };
        for (const auto& step : steps) {
            // Checked before every stage: once overtaken, the session this run created is
            // withdrawn and the handler is never called.
            if (overtaken()) {
                self->dropSession(built);
                return;
            }
            step();
            if (error) break;
        }
        // The error is copied into the main-queue block; the handler runs there with the first
        // stage error, or nullopt.
        platform::DispatchQueue::main().async([weak, error, completionHandler, generation] {
            auto controller = weak.lock();
            // A stop or a newer set-up since: this one's session is gone or being replaced.
            if (controller && controller->setupGeneration_.load() != generation) return;
            // Success is remembered only while the controller still exists and this is still the
            // newest generation.
            if (!error && controller) controller->wasSetupSuccess_ = true;
            if (completionHandler) completionHandler(error);
        });
    });
}

void KavriBaseCaptureController::dropSession(const std::shared_ptr<platform::CaptureSession>& session) {
    if (!session) return;
    platform::MutexLock lock(stateMutex_);
    // Clears the slot only if it still holds this run's session, so a session installed by a newer
    // set-up survives.
    if (captureSession_ == session) captureSession_.reset();
}

void KavriBaseCaptureController::createCaptureSession() {
    setCaptureSession(platform::CaptureSession::make());
}

std::optional<KavriCaptureError> KavriBaseCaptureController::configureCaptureDevices() {
    // Looks for built-in wide-angle video cameras at any position.
    platform::CaptureDeviceDiscoverySession discovery({platform::CaptureDeviceType::builtInWideAngleCamera},
                                                      platform::MediaType::video, CaptureDevicePosition::unspecified);
    if (discovery.devices().empty()) return CameraControllerError::noCamerasAvailable;
    // When several devices share a position, the last one listed is kept; devices at other
    // positions are ignored.
    for (const auto& device : discovery.devices()) {
        if (device->position() == CaptureDevicePosition::front) {
            platform::MutexLock lock(stateMutex_);
            frontCamera_ = device;
        } else if (device->position() == CaptureDevicePosition::back) {
            {
                platform::MutexLock lock(stateMutex_);
                rearCamera_ = device;
            }
            // Only the rear camera is configured: it needs the configuration lock for continuous
            // autofocus, and a lock failure ends the stage with that error.
            if (auto error = device->lockForConfiguration()) return *error;
            device->setFocusMode(platform::FocusMode::continuousAutoFocus);
            device->unlockForConfiguration();
        }
    }
    return std::nullopt;
}

std::optional<KavriCaptureError> KavriBaseCaptureController::configureDeviceInputs() {
    auto session = captureSession();
    if (!session) return CameraControllerError::captureSessionIsMissing;
    std::optional<platform::CaptureError> platformError;
    // The rear camera, when present, is the one added to the session and becomes the current
    // position.
    if (auto rear = rearCamera()) {
        auto input = platform::CaptureDeviceInput::make(rear, platformError);
        if (!input) return *platformError;
        {
            platform::MutexLock lock(stateMutex_);
            rearCameraInput_ = input;
        }
        if (session->canAddInput(input)) session->addInput(input);
        currentCameraPosition_ = CameraPosition::rear;
    }
    auto front = frontCamera();
    if (!front) return std::nullopt;
    // The front input is built whenever a front camera exists, so a later switch can use it even
    // when it is not added now.
    auto input = platform::CaptureDeviceInput::make(front, platformError);
    if (!input) return *platformError;
    {
        platform::MutexLock lock(stateMutex_);
        frontCameraInput_ = input;
    }
    // Front is added only as a fallback when no rear input was taken; for example a device with
    // only a front camera leaves the position unknown after the rear branch, so the front input is
    // added and becomes current.
    if (currentCameraPosition_ != CameraPosition::unknown) return std::nullopt;
    if (!session->canAddInput(input)) return CameraControllerError::inputsAreInvalid;
    session->addInput(input);
    currentCameraPosition_ = CameraPosition::front;
    return std::nullopt;
}

void KavriBaseCaptureController::setupPreview(const PreviewView& view) {
    auto session = captureSession();
    if (!session || !view) return;
    std::shared_ptr<platform::CaptureVideoPreviewLayer> layer;
    {
        platform::MutexLock lock(stateMutex_);
        // An existing layer is pointed at the current session and keeps its gravity, orientation
        // and frame; a new one takes the view's frame, aspect-filled in portrait.
        if (previewLayer_) {
            previewLayer_->setSession(session);
        } else {
            previewLayer_ = platform::CaptureVideoPreviewLayer::make(session);
            previewLayer_->setVideoGravity(platform::VideoGravity::resizeAspectFill);
            if (auto connection = previewLayer_->connection()) {
                connection->setVideoOrientation(platform::VideoOrientation::portrait);
            }
            previewLayer_->setFrame(view->frame());
        }
        layer = previewLayer_;
    }
    // A layer already in a tree is only unhidden; otherwise it is inserted at index 0 of the
    // view's sublayers.
    if (layer->superlayer()) {
        layer->setHidden(false);
    } else {
        view->insertSublayer(layer, 0);
    }
    // Every other sublayer of the view is hidden so only the camera preview shows.
    for (const auto& other : view->sublayers()) {
        if (other != layer) other->setHidden(true);
    }
}

std::shared_ptr<platform::CaptureDevice> KavriBaseCaptureController::currentDevice() const {
    // Front only when front is current; rear for rear and also for unknown, which can yield null
    // when there is no rear camera.
    return currentCameraPosition_ == CameraPosition::front ? frontCamera() : rearCamera();
}

void KavriBaseCaptureController::switchToFrontCamera() {
    switchCamera(CameraPosition::front);
}

void KavriBaseCaptureController::switchToRearCamera() {
    switchCamera(CameraPosition::rear);
}

void KavriBaseCaptureController::switchCamera(CameraPosition wanted) {
    const bool toFront = wanted == CameraPosition::front;
    auto session = captureSession();
    auto otherInput = toFront ? rearCameraInput() : frontCameraInput();
    auto wantedInput = toFront ? frontCameraInput() : rearCameraInput();
    auto wantedDevice = toFront ? frontCamera() : rearCamera();
    if (!session || !otherInput || !wantedInput || !wantedDevice) return;
    auto inputs = session->inputs();
    // Only swaps when the other camera's input is currently attached, so switching to the camera
    // already in use does nothing.
    if (std::find(inputs.begin(), inputs.end(), otherInput) == inputs.end()) return;
    // The removal and addition are grouped between begin and commit so the session applies them
    // together.
    session->beginConfiguration();
    session->removeInput(otherInput);
    if (session->canAddInput(wantedInput)) {
        session->addInput(wantedInput);
        currentCameraPosition_ = wanted;
    }
    // The output's connection is set back to portrait after the input change.
    if (auto output = captureOutput()) output->connection()->setVideoOrientation(platform::VideoOrientation::portrait);
    session->commitConfiguration();
}

bool KavriBaseCaptureController::isCurrentCameraFocused() const {
    auto device = currentDevice();
    return device && !device->isAdjustingFocus();
}

bool KavriBaseCaptureController::isFlashlightOn() {
    auto device = currentDevice();
    if (!captureSession() || !device || !device->hasTorch()) return false;
    return device->torchMode() == platform::TorchMode::on;
}

void KavriBaseCaptureController::setFlashlight(bool desiredMode) {
    auto device = currentDevice();
    if (!captureSession() || !device || !device->hasTorch()) return;
    const auto wanted = desiredMode ? platform::TorchMode::on : platform::TorchMode::off;
    // Returns early when the torch is already in the wanted mode, so no configuration lock is
    // taken.
    if (device->torchMode() == wanted) return;
    // lockForConfiguration returns an error on failure, so a non-empty result leaves the torch
    // untouched.
    if (device->lockForConfiguration()) {
        platform::SystemLog::print("Torch could not be used");
        return;
    }
    device->setTorchMode(wanted);
    device->unlockForConfiguration();
}

void KavriBaseCaptureController::freeze(bool freeze) {
    auto session = captureSession();
    if (!session) return;
    // Each direction acts only when the running state differs, so repeated calls change nothing.
    if (freeze && session->isRunning()) session->stopRunning();
    if (!freeze && !session->isRunning()) session->startRunning();
}

void KavriBaseCaptureController::stopCapture() {
    // Raised first, even without a session, so a set-up still in flight sees itself overtaken and
    // drops its result.
    ++setupGeneration_;
    auto session = captureSession();
    if (!session) return;
    // Clearing the flag makes the next setupCamera build everything again.
    wasSetupSuccess_ = false;
    session->stopRunning();
    std::shared_ptr<platform::CaptureOutput> output;
    std::shared_ptr<platform::CaptureVideoPreviewLayer> layer;
    {
        // Output and layer are moved out and the session slot cleared under the lock; the session
        // is detached from them afterwards, outside it.
        platform::MutexLock lock(stateMutex_);
        output = std::move(captureOutput_);
        layer = std::move(previewLayer_);
        captureSession_.reset();
    }
    if (output) session->removeOutput(output);
    if (layer) layer->removeFromSuperlayer();
}

KavriCameraDimensions KavriBaseCaptureController::currentCameraDimensions() {
    auto session = captureSession();
    if (!session) return {};
    auto inputs = session->inputs();
    if (inputs.empty()) return {};
    // Dimensions come from the first attached input's device; zero or negative sizes give empty
    // dimensions, as do a missing session or no inputs.
    const auto dimensions = inputs.front()->device()->activeFormatDimensions();
    if (dimensions.width < 1 || dimensions.height < 1) return {};
    return {dimensions.width, dimensions.height};
}

}  // namespace kavri
