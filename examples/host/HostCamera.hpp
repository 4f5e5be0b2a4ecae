#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/camera/CaptureDevice.hpp"

namespace kavri::host {

/// The camera behind the host's sessions when --camera names one: a V4L2 camera node read live,
/// or a video file played at the framework's camera clock, either serving both the back and the
/// front position.
class HostCamera {
public:
    /// Opens `path` and checks that it gives a picture within five seconds. The problem, for the
    /// user, when it is no camera device or video file, cannot be opened or decoded, or gives no
    /// frame; a reader may then still wait for the device or the stream, and the caller exits
    /// without waiting for it. A camera node the user may not open is no problem here: the
    /// session asks for camera permission (its settings popup) as it does on any denied camera.
    static std::variant<HostCamera, std::string> open(const std::string& path);

    /// The back and the front device, to install as the devices the framework discovers.
    const std::vector<std::shared_ptr<platform::CaptureDevice>>& devices() const { return devices_; }

private:
    explicit HostCamera(std::vector<std::shared_ptr<platform::CaptureDevice>> devices) : devices_(std::move(devices)) {}
    std::vector<std::shared_ptr<platform::CaptureDevice>> devices_;
};

}  // namespace kavri::host
