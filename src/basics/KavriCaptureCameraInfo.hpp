#pragma once

#include <mutex>

namespace kavri {

/// Geometry of the camera preview in points, for screens that line their own pictures up with
/// it: the preview layer's width and height (the view's height) and how far it reaches beyond
/// the view's left edge. Written on the main queue by the video-frame controller's start.
class KavriCaptureCameraInfo {
public:
    struct CameraInfo {
        double width = 0;
        double height = 0;
        double delta = 0;
        bool operator==(const CameraInfo&) const = default;
    };

    static KavriCaptureCameraInfo& shared();

    CameraInfo cameraInfo() const;
    void setCameraInfo(CameraInfo info);

private:
    KavriCaptureCameraInfo() = default;
    mutable std::mutex mutex_;
    CameraInfo cameraInfo_;
};

}  // namespace kavri
