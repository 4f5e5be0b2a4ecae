#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <optional>

#include "platform/camera/CaptureTypes.hpp"

namespace kavri::platform {

/// What a camera sees: renders frame number `index` (0 for the first frame after the session
/// started) as 8-bit BGR pixels of the requested size; an empty picture when there is none.
///
/// Sources are called from the capture session's frame queue and the photo queue, one frame at a
/// time per session; implementations that keep state between frames guard it themselves.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual cv::Mat renderFrame(uint64_t index, cv::Size size) = 0;

    /// Readies the source for a session input (a live camera opens its input here). An error
    /// says why the source cannot give pictures; the input is then not made. May wait for a
    /// device to open.
    virtual std::optional<CaptureError> open() { return std::nullopt; }
    /// True while the user may not use the camera behind the source (its device refuses them).
    virtual bool deniesAccess() const { return false; }
};

}  // namespace kavri::platform
