#pragma once

#include <memory>

#include "basics/KavriBaseCaptureController.hpp"
#include "platform/camera/CapturePhotoOutput.hpp"

namespace kavri {

/// The still-photo controller: a photo-preset session with a JPEG photo output; captureImage()
/// takes one still, which reaches the delegate on the photo queue as a full-colour KavriImage
/// holding the decoded photo (no pixel buffer, isARGB true).
class KavriCaptureHightResolutionController : public KavriBaseCaptureController,
                                              public platform::CapturePhotoCaptureDelegate {
public:
    static std::shared_ptr<KavriCaptureHightResolutionController> make();

    void captureImage();
    bool startCapture(const PreviewView& withPreviewOn) override;
    void createCaptureSession() override;
    std::optional<KavriCaptureError> configureMediaOutput() override;

    void photoOutputDidFinishProcessing(platform::CapturePhotoOutput& output,
                                        const std::shared_ptr<platform::CapturePhoto>& photo,
                                        const std::optional<platform::CaptureError>& error) override;

private:
    KavriCaptureHightResolutionController() = default;
    std::optional<KavriCaptureError> configurePhotoOutput();
};

}  // namespace kavri
