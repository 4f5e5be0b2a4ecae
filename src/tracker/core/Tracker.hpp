#pragma once

#include <opencv2/core.hpp>
#include <vector>

namespace kavri {

/// Follows one flat target through a stream of grayscale frames.
class Tracker {
public:
    virtual ~Tracker() = default;
    /// Learns the target from a full-resolution 8-bit frame and the target's four corners in it
    /// (top-left, top-right, bottom-right, bottom-left); the target measures
    /// `_targetWidth` × `_targetHeight` frame pixels. Returns whether the target was learned.
    virtual bool setTarget(cv::InputArray frameFullRes, std::vector<cv::Point2f> corners, int _targetWidth,
                           int _targetHeight) = 0;
    /// Finds the target in the next frame; on success `homography` maps target units to frame pixels.
    virtual bool track(cv::InputArray frameFullRes, cv::OutputArray homography) = 0;
};

}  // namespace kavri
