#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/camera/CaptureOutput.hpp"
#include "platform/camera/CaptureTypes.hpp"
#include "platform/foundation/Geometry.hpp"

namespace kavri::platform {

class CaptureSession;
class PreviewSurface;

/// The on-screen picture of a session: its frame in the surface's coordinates, how the picture
/// fills it, and whether it is shown. Used on the main queue.
class CaptureVideoPreviewLayer : public std::enable_shared_from_this<CaptureVideoPreviewLayer> {
public:
    static std::shared_ptr<CaptureVideoPreviewLayer> make(std::shared_ptr<CaptureSession> session);

    std::shared_ptr<CaptureSession> session() const;
    void setSession(std::shared_ptr<CaptureSession> session);
    /// The layer's connection to its session (nullptr without a session).
    std::shared_ptr<CaptureConnection> connection() const;

    VideoGravity videoGravity() const;
    void setVideoGravity(VideoGravity gravity);
    Rect frame() const;
    void setFrame(Rect frame);
    bool isHidden() const;
    void setHidden(bool hidden);
    /// Whether the picture shows mirrored: the connection's explicit setting or, while it adjusts
    /// by itself, whether the session's camera faces the user.
    bool isVideoMirrored() const;

    std::shared_ptr<PreviewSurface> superlayer() const;
    void removeFromSuperlayer();

private:
    friend class PreviewSurface;
    CaptureVideoPreviewLayer() = default;

    mutable std::mutex mutex_;
    std::shared_ptr<CaptureSession> session_;
    std::shared_ptr<CaptureConnection> connection_;
    VideoGravity gravity_ = VideoGravity::resizeAspect;
    Rect frame_;
    bool hidden_ = false;
    std::weak_ptr<PreviewSurface> superlayer_;
};

}  // namespace kavri::platform
