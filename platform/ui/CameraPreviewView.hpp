#pragma once

#include <memory>
#include <opencv2/core.hpp>
#include <vector>

#include "platform/camera/PreviewSurface.hpp"
#include "platform/ui/View.hpp"

namespace kavri::platform {

class Image;
class PixelBuffer;

/// Shows the camera: owns the preview surface that capture controllers put their preview layers
/// in, and draws, beneath its subviews, the latest frame of each visible layer's session in the
/// layer's frame by the layer's video gravity, mirrored when the layer's connection says so. A
/// frame's picture is converted once, for its first drawing, into memory kept for the next frame.
/// The surface follows the view's frame. Takes no touches. Main thread only; the surface itself may be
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
    /// The picture of one layer's latest frame, converted once per frame into memory that the next
    /// frame of the same size reuses.
    struct Picture {
        /// The frame shown. Held weakly: a frame the camera let go cannot be the latest.
        std::weak_ptr<PixelBuffer> frame;
        cv::Mat pixels;
        std::shared_ptr<Image> image;  // over `pixels`
    };
    /// The picture of `frame`, kept in the slot of its layer's turn: converted when the slot
    /// shows another frame. None when the frame's format has no picture.
    const Image* pictureOf(const std::shared_ptr<PixelBuffer>& frame, size_t slot);

    const std::shared_ptr<PreviewSurface> surface_;
    /// One per visible layer with a frame at the last drawing, in drawing order.
    std::vector<Picture> pictures_;
};

}  // namespace kavri::platform
