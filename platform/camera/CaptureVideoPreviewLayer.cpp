/*
 * Keeps a preview layer's session, connection, gravity, frame and visibility behind one mutex, and
 * works out mirroring from the connection or the session's current device. Getters and setters
 * hold the lock only while copying. Calls into the session, connection and surface are made after
 * the lock is released.
 */
#include "platform/camera/CaptureVideoPreviewLayer.hpp"

#include "platform/camera/CaptureSession.hpp"
#include "platform/camera/PreviewSurface.hpp"

namespace kavri::platform {

std::shared_ptr<CaptureVideoPreviewLayer> CaptureVideoPreviewLayer::make(std::shared_ptr<CaptureSession> session) {
    std::shared_ptr<CaptureVideoPreviewLayer> layer(new CaptureVideoPreviewLayer());
    layer->setSession(std::move(session));
    return layer;
}

std::shared_ptr<CaptureSession> CaptureVideoPreviewLayer::session() const {
    std::lock_guard lock(mutex_);
    return session_;
}

void CaptureVideoPreviewLayer::setSession(std::shared_ptr<CaptureSession> session) {
    std::lock_guard lock(mutex_);
    session_ = std::move(session);
    // Clearing the session clears the connection. Setting a session keeps any existing connection
    // with its settings and makes a new one only when there is none.
    if (!session_) {
        connection_.reset();
    } else if (!connection_) {
        connection_ = std::make_shared<CaptureConnection>();
    }
}

std::shared_ptr<CaptureConnection> CaptureVideoPreviewLayer::connection() const {
    std::lock_guard lock(mutex_);
    return connection_;
}

VideoGravity CaptureVideoPreviewLayer::videoGravity() const {
    std::lock_guard lock(mutex_);
    return gravity_;
}

void CaptureVideoPreviewLayer::setVideoGravity(VideoGravity gravity) {
    std::lock_guard lock(mutex_);
    gravity_ = gravity;
}

Rect CaptureVideoPreviewLayer::frame() const {
    std::lock_guard lock(mutex_);
    return frame_;
}

void CaptureVideoPreviewLayer::setFrame(Rect frame) {
    std::lock_guard lock(mutex_);
    frame_ = frame;
}

bool CaptureVideoPreviewLayer::isHidden() const {
    std::lock_guard lock(mutex_);
    return hidden_;
}

void CaptureVideoPreviewLayer::setHidden(bool hidden) {
    std::lock_guard lock(mutex_);
    hidden_ = hidden;
}

bool CaptureVideoPreviewLayer::isVideoMirrored() const {
    std::shared_ptr<CaptureSession> session;
    std::shared_ptr<CaptureConnection> connection;
    {
        std::lock_guard lock(mutex_);
        session = session_;
        connection = connection_;
    }
    // Without a connection, and so without a session, the picture is never mirrored.
    if (!connection) return false;
    if (!connection->automaticallyAdjustsVideoMirroring()) return connection->isVideoMirrored();
    // Automatic mirroring follows the camera: a front device mirrors, while a back or unspecified
    // one, or no device at all, does not.
    auto device = session->currentDevice();
    return device && device->position() == CaptureDevicePosition::front;
}

std::shared_ptr<PreviewSurface> CaptureVideoPreviewLayer::superlayer() const {
    std::lock_guard lock(mutex_);
    return superlayer_.lock();
}

void CaptureVideoPreviewLayer::removeFromSuperlayer() {
    std::shared_ptr<PreviewSurface> surface;
    {
        std::lock_guard lock(mutex_);
        surface = superlayer_.lock();
        // The link is cleared under the lock and the surface is told afterwards, so the layer's
        // mutex is not held while the surface runs removeSublayer.
        superlayer_.reset();
    }
    if (surface) surface->removeSublayer(this);
}

}  // namespace kavri::platform
