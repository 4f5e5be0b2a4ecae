#pragma once

#include <cstdint>
#include <opencv2/core.hpp>

#include "platform/camera/FrameSource.hpp"

namespace kavri::platform {

/// A generated face in front of a plain wall, for the front camera: head, hair, eyes, nose and
/// mouth, swaying gently and turning its head left and right (`yawAmplitude` of the face's half
/// width, period `turnPeriodSeconds`). Deterministic for a seed; stateless and thread-safe.
class SyntheticFaceScene : public FrameSource {
public:
    struct Options {
        uint64_t seed = 1;
        double framesPerSecond = 30;
        double yawAmplitude = 0.35;
        double turnPeriodSeconds = 6;
    };

    SyntheticFaceScene() : SyntheticFaceScene(Options{}) {}
    explicit SyntheticFaceScene(Options options) : options_(options) {}

    /// The head's bounding box in frame `index` at `size`.
    cv::Rect faceRect(uint64_t index, cv::Size size) const;
    cv::Mat renderFrame(uint64_t index, cv::Size size) override;

private:
    Options options_;
};

}  // namespace kavri::platform
