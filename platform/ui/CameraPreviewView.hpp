#pragma once

#include <memory>

#include "platform/camera/PreviewSurface.hpp"
#include "platform/ui/View.hpp"

namespace kavri::platform {

/// Shows the camera: owns the preview surface that capture controllers put their preview layers
/// in, and draws, beneath its subviews, the latest frame of each visible layer's session in the
/// layer's frame by the layer's video gravity, mirrored when the layer's connection says so. The
/// surface follows the view's frame. Takes no touches. Main thread only; the surface itself may be
/// handed to the camera's set-up queue.
class CameraPreviewView : public View {
public:
    explicit CameraPreviewView(const Rect& frame = {});

    const std::shared_ptr<PreviewSurface>& previewSurface() const { return surface_; }

    void layoutSubviews() override;
    void draw(GraphicsContext& context, const Rect& rect) override;

private:
    const std::shared_ptr<PreviewSurface> surface_;
};

}  // namespace kavri::platform
