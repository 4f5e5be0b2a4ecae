#include "basics/KavriCaptureCameraInfo.hpp"

namespace kavri {

KavriCaptureCameraInfo& KavriCaptureCameraInfo::shared() {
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
