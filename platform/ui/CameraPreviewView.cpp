#include "platform/ui/CameraPreviewView.hpp"

#include <cairo.h>

#include "platform/camera/CaptureSession.hpp"
#include "platform/camera/CaptureVideoPreviewLayer.hpp"
#include "platform/media/FrameConversion.hpp"
#include "platform/ui/GraphicsContext.hpp"
#include "platform/ui/ImageView.hpp"

namespace kavri::platform {

namespace {

ContentMode contentModeOf(VideoGravity gravity) {
    switch (gravity) {
        case VideoGravity::resizeAspect: return ContentMode::scaleAspectFit;
        case VideoGravity::resizeAspectFill: return ContentMode::scaleAspectFill;
        case VideoGravity::resize: return ContentMode::scaleToFill;
    }
    return ContentMode::scaleAspectFit;
}

/// The layer's picture now: its session's latest frame as an image, if there is one.
std::shared_ptr<Image> latestPicture(const CaptureVideoPreviewLayer& layer) {
    auto session = layer.session();
    auto buffer = session ? session->latestFrame() : nullptr;
    auto bitmap = buffer ? FrameConversion::colourBitmap(*buffer) : nullptr;
    if (!bitmap) return nullptr;
    const cv::Mat rgba = bitmap->rgba();
    return Image::fromRgba(rgba.cols, rgba.rows, rgba.data);
}

}  // namespace

CameraPreviewView::CameraPreviewView(const Rect& frame)
    : View(frame), surface_(std::make_shared<PreviewSurface>(frame)) {
    isUserInteractionEnabled = false;
}

void CameraPreviewView::layoutSubviews() {
    surface_->setFrame(frame());
}

void CameraPreviewView::draw(GraphicsContext& context, const Rect&) {
    for (const auto& layer : surface_->sublayers()) {
        if (layer->isHidden()) continue;
        auto picture = latestPicture(*layer);
        if (!picture) continue;
        const Rect frame = layer->frame();
        context.save();
        context.clip(BezierPath::rect(frame));
        if (layer->isVideoMirrored()) {
            cairo_translate(context.cairo(), 2 * frame.midX(), 0);
            cairo_scale(context.cairo(), -1, 1);
        }
        context.drawImage(*picture, imageRect(contentModeOf(layer->videoGravity()), picture->size(), frame));
        context.restore();
    }
}

}  // namespace kavri::platform
