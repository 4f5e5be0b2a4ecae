#pragma once

#include <array>
#include <string>

namespace kavri {

/// A 3×3 single-precision matrix in row-major order, as the tracker facade hands homographies out.
class KavriTrackerMatrix3f {
public:
    explicit KavriTrackerMatrix3f(const std::array<float, 9>& data) : values_(data) {}

    /// Element (row, column); 0 outside 0 … 2.
    float getAtRow(int row, int column) const;
    /// Sets element (row, column); ignored outside 0 … 2.
    void setAtRow(int row, int column, float value);
    /// Writes the nine values, each truncated to an integer, on one log line.
    void dump() const;

    const std::array<float, 9>& values() const { return values_; }

private:
    std::array<float, 9> values_;
};

/// One tracked frame: the homography from target units to full-resolution frame pixels, its
/// inverse, the target size in target units, and the road that produced it ("AKAZE" or "LK").
class KavriTrackerResult {
public:
    KavriTrackerResult(const std::array<float, 9>& data, const std::array<float, 9>& inverse, int width, int height,
                       std::string lastMode)
        : homography_(data),
          inverseHomography_(inverse),
          targetWidth_(width),
          targetHeight_(height),
          lastMode_(std::move(lastMode)) {}

    /// Always true for a result the facade built: it builds results only for tracked frames.
    bool isSuccessful() const { return true; }
    const KavriTrackerMatrix3f& homography() const { return homography_; }
    const KavriTrackerMatrix3f& inverseHomography() const { return inverseHomography_; }
    int targetWidth() const { return targetWidth_; }
    int targetHeight() const { return targetHeight_; }
    const std::string& lastMode() const { return lastMode_; }

private:
    KavriTrackerMatrix3f homography_;
    KavriTrackerMatrix3f inverseHomography_;
    int targetWidth_;
    int targetHeight_;
    std::string lastMode_;
};

}  // namespace kavri
