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

/// The layer's session's latest frame, if there is one.
std::shared_ptr<PixelBuffer> latestFrame(const CaptureVideoPreviewLayer& layer) {
    auto session = layer.session();
    return session ? session->latestFrame() : nullptr;
}

std::shared_ptr<Image> pictureOf(const PixelBuffer& frame) {
    auto bitmap = FrameConversion::colourBitmap(frame);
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
    drawnFrames_.clear();
    for (const auto& layer : surface_->sublayers()) {
        if (layer->isHidden()) continue;
        auto latest = latestFrame(*layer);
        if (!latest) continue;
        drawnFrames_.push_back(latest);
        auto picture = pictureOf(*latest);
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

bool CameraPreviewView::hasNewPicture() const {
    size_t drawn = 0;
    for (const auto& layer : surface_->sublayers()) {
        if (layer->isHidden()) continue;
        auto latest = latestFrame(*layer);
        if (!latest) continue;
        if (drawn == drawnFrames_.size()) return true;
        // Compared by owner: a weak reference keeps its frame's bookkeeping, so a new frame can
        // never pass for the one drawn.
        const auto& last = drawnFrames_[drawn++];
        if (last.owner_before(latest) || latest.owner_before(last)) return true;
    }
    return false;
}

}  // namespace kavri::platform
