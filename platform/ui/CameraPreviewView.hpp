#pragma once

#include <memory>
#include <vector>

#include "platform/camera/PreviewSurface.hpp"
#include "platform/ui/View.hpp"

namespace kavri::platform {

class PixelBuffer;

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

    /// Whether a visible layer's session has another latest frame than the one this view drew
    /// last. Frames arrive on the camera's own queue, which no view change announces, so a
    /// display asks this to know that the preview needs drawing again.
    bool hasNewPicture() const;

private:
    const std::shared_ptr<PreviewSurface> surface_;
    /// The frames drawn last, one per visible layer with a picture, in drawing order. Held weakly:
    /// a frame the camera let go cannot be the latest.
    std::vector<std::weak_ptr<PixelBuffer>> drawnFrames_;
};

}  // namespace kavri::platform
