#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "basics/KavriCaptureControllerProtocol.hpp"
#include "platform/camera/CaptureDevice.hpp"
#include "platform/camera/CaptureOutput.hpp"
#include "platform/camera/CaptureSession.hpp"
#include "platform/camera/CaptureVideoPreviewLayer.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/dispatch/Mutex.hpp"

namespace kavri {

/// Owns one camera session: permission, discovery of the front and rear cameras, the camera
/// input, the preview layer, camera switching, torch, freezing, the focus state and the camera's
/// native dimensions. Subclasses add the media output and startCapture().
///
/// Threads: the public operations are called on the main queue; the session is built on a new
/// serial queue "prepare" per set-up, whose completion returns to the main queue. The video
/// subclass reads the focus state, ignoreFocusCheck, the position and the delegate on its frame
/// queue: those are atomic or guarded by `stateMutex_`, and a change applies from the next frame.
class KavriBaseCaptureController : public KavriCaptureControllerProtocol,
                                   public std::enable_shared_from_this<KavriBaseCaptureController> {
public:
    ~KavriBaseCaptureController() override;

    void setDelegate(std::weak_ptr<KavriImageReceiverProtocol> delegate) override;
    void prepare(CompletionHandler completionHandler) override;
    void freeze(bool freeze) override;
    void switchToFrontCamera() override;
    void switchToRearCamera() override;
    bool isCurrentCameraFocused() const;
    bool isFlashlightOn() override;
    void setFlashlight(bool desiredMode) override;
    void stopCapture() override;
    KavriCameraDimensions currentCameraDimensions() override;
    void setIgnoreFocusCheck(bool ignore) override;
    float cameraAngle() override { return 0; }

    /// Set-up steps, run on the "prepare" queue; each returns the failure it raises.
    virtual std::optional<KavriCaptureError> configureCaptureDevices();
    virtual std::optional<KavriCaptureError> configureDeviceInputs();
    virtual void createCaptureSession();
    virtual std::optional<KavriCaptureError> configureMediaOutput() { return std::nullopt; }
    /// Builds the session unless a set-up completed before (then completes at once). A set-up
    /// overtaken by stopCapture() or by a newer set-up stops between its steps and never calls
    /// its completion handler.
    void setupCamera(CompletionHandler completionHandler);
    /// Places the preview layer at the bottom of the view and hides the view's other previews.
    void setupPreview(const PreviewView& view);

    // State, for the subclasses and for tests.
    std::shared_ptr<platform::CaptureSession> captureSession() const;
    CameraPosition currentCameraPosition() const { return currentCameraPosition_.load(); }
    std::shared_ptr<platform::CaptureDevice> frontCamera() const;
    std::shared_ptr<platform::CaptureDevice> rearCamera() const;
    std::shared_ptr<platform::CaptureDeviceInput> frontCameraInput() const;
    std::shared_ptr<platform::CaptureDeviceInput> rearCameraInput() const;
    std::shared_ptr<platform::CaptureVideoPreviewLayer> previewLayer() const;
    std::shared_ptr<platform::CaptureOutput> captureOutput() const;
    bool ignoreFocusCheck() const { return ignoreFocusCheck_.load(); }
    bool wasSetupSuccess() const { return wasSetupSuccess_.load(); }
    std::shared_ptr<KavriImageReceiverProtocol> delegate() const;

protected:
    KavriBaseCaptureController() = default;
    void setCaptureSession(std::shared_ptr<platform::CaptureSession> session);
    void setCaptureOutput(std::shared_ptr<platform::CaptureOutput> output);

private:
    void requestAccess(platform::MediaType cameraMediaType, CompletionHandler completionHandler);
    std::shared_ptr<platform::CaptureDevice> currentDevice() const;
    void switchCamera(CameraPosition wanted);
    /// Forgets `session` if it is still the controller's one (an abandoned set-up's session).
    void dropSession(const std::shared_ptr<platform::CaptureSession>& session);

    mutable platform::Mutex stateMutex_;
    std::shared_ptr<platform::CaptureSession> captureSession_ GUARDED_BY(stateMutex_);
    std::atomic<CameraPosition> currentCameraPosition_{CameraPosition::unknown};
    std::shared_ptr<platform::CaptureDevice> frontCamera_ GUARDED_BY(stateMutex_);
    std::shared_ptr<platform::CaptureDeviceInput> frontCameraInput_ GUARDED_BY(stateMutex_);
    std::shared_ptr<platform::CaptureDevice> rearCamera_ GUARDED_BY(stateMutex_);
    std::shared_ptr<platform::CaptureDeviceInput> rearCameraInput_ GUARDED_BY(stateMutex_);
    std::shared_ptr<platform::CaptureVideoPreviewLayer> previewLayer_ GUARDED_BY(stateMutex_);
    std::weak_ptr<KavriImageReceiverProtocol> delegate_ GUARDED_BY(stateMutex_);
    std::atomic<bool> ignoreFocusCheck_{false};
    std::atomic<bool> wasSetupSuccess_{false};
    // Bumped by every set-up and every stop; a set-up whose number is no longer current is stale.
    std::atomic<uint64_t> setupGeneration_{0};
    std::shared_ptr<platform::CaptureOutput> captureOutput_ GUARDED_BY(stateMutex_);
};

}  // namespace kavri
