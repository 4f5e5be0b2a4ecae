/*
 * Holds a view's frame and an ordered stack of preview layers behind one mutex, with accessors
 * returning copies. insertSublayer also points the layer back at this surface through a weak
 * reference.
 */
#include "platform/camera/PreviewSurface.hpp"

#include <algorithm>

#include "platform/camera/CaptureVideoPreviewLayer.hpp"

namespace kavri::platform {

Rect PreviewSurface::frame() const {
    std::lock_guard lock(mutex_);
    return frame_;
}

void PreviewSurface::setFrame(Rect frame) {
    std::lock_guard lock(mutex_);
    frame_ = frame;
}

Rect PreviewSurface::bounds() const {
    return Rect(Point{}, frame().size);
}

void PreviewSurface::insertSublayer(const std::shared_ptr<CaptureVideoPreviewLayer>& layer, size_t index) {
    if (!layer) return;
    layer->removeFromSuperlayer();
    {
        std::lock_guard lock(mutex_);
        // An index past the end appends: with three layers, index 10 inserts at position 3, the
        // top.
        sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(std::min(index, sublayers_.size())), layer);
    }
    // This surface's lock is released before the layer's is taken, so the two are never held
    // together.
    std::lock_guard lock(layer->mutex_);
    layer->superlayer_ = weak_from_this();
}

std::vector<std::shared_ptr<CaptureVideoPreviewLayer>> PreviewSurface::sublayers() const {
    std::lock_guard lock(mutex_);
    return sublayers_;
}

void PreviewSurface::removeSublayer(const CaptureVideoPreviewLayer* layer) {
    std::lock_guard lock(mutex_);
    sublayers_.erase(std::remove_if(sublayers_.begin(), sublayers_.end(),
                                    [layer](const auto& entry) { return entry.get() == layer; }),
                     sublayers_.end());
}

}  // namespace kavri::platform
