#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/Geometry.hpp"

namespace kavri::platform {

class CaptureVideoPreviewLayer;

/// What the camera needs of the view that shows its preview: the view's frame and bounds, and
/// the stack of preview layers in its layer (index 0 at the bottom, beneath everything else the
/// view draws). A screen's view owns one; the camera holds it weakly.
class PreviewSurface : public std::enable_shared_from_this<PreviewSurface> {
public:
    explicit PreviewSurface(Rect frame) : frame_(frame) {}
    virtual ~PreviewSurface() = default;

    Rect frame() const;
    void setFrame(Rect frame);
    /// The frame's size at the origin.
    Rect bounds() const;

    /// Inserts the layer at `index` (clamped to the stack) and makes this surface its superlayer;
    /// a layer already in another surface leaves it first.
    void insertSublayer(const std::shared_ptr<CaptureVideoPreviewLayer>& layer, size_t index);
    std::vector<std::shared_ptr<CaptureVideoPreviewLayer>> sublayers() const;

private:
    friend class CaptureVideoPreviewLayer;
    void removeSublayer(const CaptureVideoPreviewLayer* layer);

    mutable std::mutex mutex_;
    Rect frame_;
    std::vector<std::shared_ptr<CaptureVideoPreviewLayer>> sublayers_;
};

}  // namespace kavri::platform
