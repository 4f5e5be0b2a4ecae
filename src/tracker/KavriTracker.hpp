#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <span>
#include <vector>

#include "tracker/KavriTrackerResult.hpp"

namespace kavri {

class HybridTracker;

/// The framework's door to the hybrid document tracker: takes frames as packed 8-bit grayscale
/// bytes and corners as eight numbers, and hands tracked frames back as KavriTrackerResult.
///
/// Starting, tracking and deleting are serialised on one recursive lock, so the tracker is used
/// by one thread at a time and a start never overlaps a track. Frame bytes are wrapped, not
/// copied: they must stay valid for the duration of the call only.
class KavriTracker {
public:
    struct ProfilingInfo {
        int32_t keypointCount = 0;  // target keypoints of the tracker's first detection
    };

    KavriTracker();
    ~KavriTracker();
    KavriTracker(const KavriTracker&) = delete;
    KavriTracker& operator=(const KavriTracker&) = delete;

    /// Replaces the tracker with a new one and learns its target from a `width` × `height` frame
    /// (rows packed at `width` bytes) and the corners x1, y1 … x4, y4 (top-left, top-right,
    /// bottom-right, bottom-left; fewer than eight numbers give four points at the origin). The
    /// target measures `targetWidth` × `targetHeight` frame pixels. Returns whether the target
    /// was learned; bytes that do not cover the frame fail the start.
    bool newTracker(std::span<const uint8_t> data, int width, int height, const std::vector<double>& corners,
                    int targetWidth, int targetHeight);
    /// The same from a grayscale image (CV_8UC1); `width` and `height` are not used.
    bool newTrackerWithImage(const cv::Mat& image, int width, int height, const std::vector<double>& corners,
                             int targetWidth, int targetHeight);

    /// Tracks one frame of the same layout; null when it was not tracked or no target is learned.
    std::shared_ptr<KavriTrackerResult> track(std::span<const uint8_t> data, int width, int height);
    /// The same from a grayscale image (CV_8UC1); `width` and `height` are not used.
    std::shared_ptr<KavriTrackerResult> trackWithImage(const cv::Mat& image, int width, int height);

    /// Destroys the current tracker: later tracks return null until the next start.
    void deleteTracker();

    /// Target size in the homography's target units; 0 without a tracker.
    int getTargetWidth() const;
    int getTargetHeight() const;
    ProfilingInfo getProfilingInfo() const;

    /// The four corner points of an array of eight numbers (x1, y1, …, x4, y4); four origins when
    /// fewer than eight are given; further numbers are ignored.
    static std::vector<cv::Point2f> cornersFromArray(const std::vector<double>& corners);

private:
    bool start(const cv::Mat& frame, const std::vector<double>& corners, int targetWidth, int targetHeight);
    std::shared_ptr<KavriTrackerResult> trackFrame(const cv::Mat& frame);

    mutable std::recursive_mutex lock_;
    std::unique_ptr<HybridTracker> tracker_;
    bool targetLearned_ = false;
    ProfilingInfo profilingInfo_;
};

}  // namespace kavri
