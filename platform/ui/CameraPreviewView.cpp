/*
 * Draws each visible preview layer's latest camera frame into that layer's frame. draw walks the
 * surface's sublayers, and pictureOf converts each frame into a cairo image kept in a per-turn
 * slot of pictures_. The slot list is then trimmed to the slots used. hasNewPicture walks the
 * layers the same way, skipping hidden and frameless ones, so its slots line up with draw's and it
 * can tell whether a redraw would show anything new.
 */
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
    // Reached only for a value outside the enumerators.
    return ContentMode::scaleAspectFit;
}

/// The layer's session's latest frame, if there is one.
std::shared_ptr<PixelBuffer> latestFrame(const CaptureVideoPreviewLayer& layer) {
    auto session = layer.session();
    return session ? session->latestFrame() : nullptr;
}

/// Whether `drawn` and `latest` are the same frame. Compared by owner: a weak reference keeps its
/// frame's bookkeeping, so a new frame can never pass for the one drawn.
bool sameFrame(const std::weak_ptr<PixelBuffer>& drawn, const std::shared_ptr<PixelBuffer>& latest) {
    // Equal exactly when both share one control block; an expired weak reference still compares by
    // owner, so it never matches a newer frame.
    return !drawn.owner_before(latest) && !latest.owner_before(drawn);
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
    size_t slot = 0;
    for (const auto& layer : surface_->sublayers()) {
        if (layer->isHidden()) continue;
        auto latest = latestFrame(*layer);
        if (!latest) continue;
        const Image* picture = pictureOf(latest, slot++);
        if (!picture) continue;
        const Rect frame = layer->frame();
        context.save();
        context.clip(BezierPath::rect(frame));
        if (layer->isVideoMirrored()) {
            // Translating by twice midX, then scaling x by -1, reflects about the frame's vertical
            // centre line: with x from 0 to 100, x 10 lands at 90. save and restore keep this to
            // the current layer.
            cairo_translate(context.cairo(), 2 * frame.midX(), 0);
            cairo_scale(context.cairo(), -1, 1);
        }
        context.drawImage(*picture, imageRect(contentModeOf(layer->videoGravity()), picture->size(), frame));
        context.restore();
    }
    // Drops the slots of layers no longer visible or without a frame.
    pictures_.resize(slot);
}

const Image* CameraPreviewView::pictureOf(const std::shared_ptr<PixelBuffer>& frame, size_t slot) {
    // draw hands out slots in order, so a new slot is at most one past the end.
    if (slot == pictures_.size()) pictures_.emplace_back();
    Picture& picture = pictures_[slot];
    if (sameFrame(picture.frame, frame)) return picture.image.get();
    // Recorded before conversion, so a frame that fails to convert is not tried again on each
    // draw; its slot keeps answering null.
    picture.frame = frame;
    // Kept to see whether the conversion moved the pixels to new memory, which the old surface
    // would not point at.
    const uchar* memory = picture.pixels.data;
    if (!FrameConversion::intoBGRA(*frame, picture.pixels)) {
        picture.image.reset();
        return nullptr;
    }
    if (!picture.image || picture.pixels.data != memory) {
        picture.image = std::make_shared<Image>(
            cairo_image_surface_create_for_data(picture.pixels.data, CAIRO_FORMAT_ARGB32, picture.pixels.cols,
                                                picture.pixels.rows, static_cast<int>(picture.pixels.step)),
            1);
    } else {
        // Same memory: the existing surface is reused, and cairo must be told its pixels changed
        // underneath it.
        cairo_surface_mark_dirty(picture.image->surface());
    }
    return picture.image.get();
}

bool CameraPreviewView::hasNewPicture() const {
    size_t slot = 0;
    for (const auto& layer : surface_->sublayers()) {
        if (layer->isHidden()) continue;
        auto latest = latestFrame(*layer);
        if (!latest) continue;
        // More framed layers than slots, or a slot showing another frame, means a redraw is
        // needed.
        if (slot == pictures_.size() || !sameFrame(pictures_[slot++].frame, latest)) return true;
    }
    return false;
}

}  // namespace kavri::platform
