#pragma once

#include <cstdint>
#include <opencv2/core.hpp>

namespace kavri::platform {

/// What a camera sees: renders frame number `index` (0 for the first frame after the session
/// started) as 8-bit BGR pixels of the requested size.
///
/// Sources are called from the capture session's frame queue and the photo queue, one frame at a
/// time per session; implementations that keep state between frames guard it themselves.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    virtual cv::Mat renderFrame(uint64_t index, cv::Size size) = 0;
};

}  // namespace kavri::platform
