/*
 * Works out where the camera preview sits in a view and keeps one process-wide copy of that
 * geometry. forPreview() derives the layer's size and horizontal overhang from the frame and view
 * sizes, framePoint() maps a view point back into frame pixels with the same numbers, and the
 * shared instance hands copies in and out under its mutex.
 */
#include "basics/KavriCaptureCameraInfo.hpp"

namespace kavri {

KavriCaptureCameraInfo::CameraInfo KavriCaptureCameraInfo::CameraInfo::forPreview(platform::Size camera,
                                                                                  platform::Size view) {
    // The scale is view height over frame height, applied to the frame width. For a 1080 × 1920
    // frame in a 390 × 844 view: 1080 × (844 / 1920) = 474.75 wide, 844 high, and delta = (474.75
    // − 390) / 2 = 42.375.
    const double width =
        static_cast<float>(camera.width) * (static_cast<float>(view.height) / static_cast<float>(camera.height));
    return {width, view.height, (width - view.width) * 0.5};
}

platform::Point KavriCaptureCameraInfo::CameraInfo::framePoint(platform::Point inView, platform::Size camera) const {
    // Shifting by delta undoes the overhang before scaling. With the numbers above, view x = 0
    // gives (0 + 42.375) × 1080 / 474.75 ≈ 96.4 frame pixels.
    return {(inView.x + delta) * camera.width / width, inView.y * camera.height / height};
}

KavriCaptureCameraInfo& KavriCaptureCameraInfo::shared() {
    // The instance is never deleted, so it stays usable during static destruction.
    static KavriCaptureCameraInfo* instance = new KavriCaptureCameraInfo();
    return *instance;
}

KavriCaptureCameraInfo::CameraInfo KavriCaptureCameraInfo::cameraInfo() const {
    std::lock_guard lock(mutex_);
    return cameraInfo_;
}

void KavriCaptureCameraInfo::setCameraInfo(CameraInfo info) {
    std::lock_guard lock(mutex_);
    cameraInfo_ = info;
}

}  // namespace kavri
