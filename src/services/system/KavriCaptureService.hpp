#pragma once

#include <memory>
#include <mutex>

#include "basics/KavriCaptureControllerProtocol.hpp"
#include "basics/KavriImageReceiverProtocol.hpp"
#include "services/system/KavriDataCenter.hpp"

namespace kavri {

/// Capture modes a caller can ask for; the service keeps the video-frame controller current in
/// either case.
enum class ImageResolutionMode { video, stillPhoto };

/// How the orchestrator and the step services hold the camera service. Called on the main queue.
class KavriCaptureServiceProtocol : public KavriImageReceiverProtocol {
public:
    using PreviewView = KavriCaptureControllerProtocol::PreviewView;

    virtual ImageResolutionMode currentImageResolutionMode() = 0;
    virtual void switchMode(ImageResolutionMode resolutionMode) = 0;
    virtual void start(const PreviewView& withPreviewOn) = 0;
    virtual KavriCameraDimensions currentCameraDimensions() = 0;
    virtual void ignoreFocusCheck() = 0;
    virtual void forceFocusCheck() = 0;
    virtual void freeze() = 0;
    virtual void unfreeze() = 0;
    virtual void switchToFrontCamera() = 0;
    virtual void switchToRearCamera() = 0;
    virtual void stop() = 0;
    virtual bool isFlashlightActive() = 0;
    virtual void setFlashlight(bool active) = 0;
    virtual float cameraAngle() = 0;
    virtual void captureCurrentFrame() = 0;
};

class KavriCaptureController;
class KavriCaptureHightResolutionController;

/// The one way into the camera: owns the still-photo and video-frame controllers (the latter
/// current from creation on), starts the preview on a view, forwards focus, freeze, camera,
/// torch and dimension requests to the current controller, and routes every image the
/// controllers produce into the frame store by format.
class KavriCaptureService : public KavriCaptureServiceProtocol,
                            public std::enable_shared_from_this<KavriCaptureService> {
public:
    static std::shared_ptr<KavriCaptureService> make(std::shared_ptr<KavriDataCenter> dataCenter);

    std::shared_ptr<KavriCaptureControllerProtocol> cameraController() const;
    std::shared_ptr<KavriCaptureController> cameraNormalController() const { return cameraNormalController_; }
    std::shared_ptr<KavriCaptureHightResolutionController> cameraHightResolutionController() const {
        return cameraHightResolutionController_;
    }

    ImageResolutionMode currentImageResolutionMode() override;
    void switchMode(ImageResolutionMode resolutionMode) override;
    void start(const PreviewView& withPreviewOn) override;
    /// Runs on the controllers' frame and photo queues: grayscale images go to the plane ring
    /// buffer, all others to the image ring buffer.
    void receive(const std::shared_ptr<KavriImage>& image) override;
    KavriCameraDimensions currentCameraDimensions() override;
    void ignoreFocusCheck() override;
    void forceFocusCheck() override;
    void freeze() override;
    void unfreeze() override;
    void switchToFrontCamera() override;
    void switchToRearCamera() override;
    void stop() override;
    bool isFlashlightActive() override;
    void setFlashlight(bool active) override;
    float cameraAngle() override;
    void captureCurrentFrame() override;

private:
    explicit KavriCaptureService(std::shared_ptr<KavriDataCenter> dataCenter);
    void startCurrentController();

    const std::shared_ptr<KavriCaptureHightResolutionController> cameraHightResolutionController_;
    const std::shared_ptr<KavriCaptureController> cameraNormalController_;
    mutable std::mutex mutex_;
    std::shared_ptr<KavriCaptureControllerProtocol> cameraController_;
    const std::shared_ptr<KavriDataCenter> dataCenter_;
    std::weak_ptr<platform::PreviewSurface> previewUI_;
};

}  // namespace kavri
