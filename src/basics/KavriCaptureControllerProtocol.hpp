#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "basics/KavriImageReceiverProtocol.hpp"
#include "platform/camera/CaptureTypes.hpp"
#include "platform/camera/PreviewSurface.hpp"

namespace kavri {

enum class CameraPosition { front, rear, unknown };

/// Errors of the camera set-up steps.
enum class CameraControllerError {
    captureSessionAlreadyRunning,
    captureSessionIsMissing,
    inputsAreInvalid,
    invalidOperation,
    noCamerasAvailable,
    unknown
};
const char* toString(CameraControllerError error);

/// A set-up failure: one of ours, or the platform's error passed on unchanged.
using KavriCaptureError = std::variant<CameraControllerError, platform::CaptureError>;
/// The case name of our errors, the platform's description of its own.
std::string describe(const KavriCaptureError& error);

/// The camera's native dimensions (landscape: width is the long side).
struct KavriCameraDimensions {
    int32_t width = 1;
    int32_t height = 1;
    bool operator==(const KavriCameraDimensions&) const = default;
};

/// How every other component drives a capture controller. Called on the main queue.
class KavriCaptureControllerProtocol {
public:
    using CompletionHandler = std::function<void(const std::optional<KavriCaptureError>& error)>;
    using PreviewView = std::shared_ptr<platform::PreviewSurface>;

    virtual ~KavriCaptureControllerProtocol() = default;

    /// The receiver of frames and photos, held weakly (an empty pointer clears it).
    virtual void setDelegate(std::weak_ptr<KavriImageReceiverProtocol> delegate) = 0;
    /// Checks or asks for camera permission and sets the session up. The handler runs on the main
    /// queue (at once on the calling thread when already set up); never on denied or restricted
    /// permission.
    virtual void prepare(CompletionHandler completionHandler) = 0;
    virtual bool startCapture(const PreviewView& withPreviewOn) = 0;
    virtual KavriCameraDimensions currentCameraDimensions() = 0;
    virtual void setIgnoreFocusCheck(bool ignore) = 0;
    virtual void freeze(bool freeze) = 0;
    virtual void switchToFrontCamera() = 0;
    virtual void switchToRearCamera() = 0;
    virtual void stopCapture() = 0;
    virtual void setFlashlight(bool desiredMode) = 0;
    virtual bool isFlashlightOn() = 0;
    virtual float cameraAngle() = 0;
};

}  // namespace kavri
