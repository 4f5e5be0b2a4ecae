#pragma once

#include <mutex>

#include "platform/foundation/Geometry.hpp"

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

        /// The preview of a portrait camera frame of `camera` pixels in a view of `view` points:
        /// it fills the view's height, keeps the frame's aspect ratio and is centred horizontally.
        /// Computed in single precision, as the layout does, then widened.
        static CameraInfo forPreview(platform::Size camera, platform::Size view);
        /// Where a point of the view lies in the camera frame, in frame pixels.
        platform::Point framePoint(platform::Point inView, platform::Size camera) const;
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
