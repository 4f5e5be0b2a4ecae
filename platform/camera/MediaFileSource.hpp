#pragma once

#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <string>

#include "platform/camera/FrameSource.hpp"

namespace kavri::platform {

/// A camera that sees a still image or a video file, scaled to fill each frame (centre-cropped
/// to the frame's aspect ratio). Videos play one file frame per camera frame and loop; a file
/// that cannot be read gives black frames, and isOpen() tells.
class MediaFileSource : public FrameSource {
public:
    enum class Kind { image, video };

    MediaFileSource(std::string path, Kind kind);
    bool isOpen() const;
    cv::Mat renderFrame(uint64_t index, cv::Size size) override;

    /// The picture scaled to cover `size`, cropped around its centre.
    static cv::Mat fill(const cv::Mat& picture, cv::Size size);

private:
    const std::string path_;
    const Kind kind_;
    mutable std::mutex mutex_;
    cv::Mat image_;
    cv::VideoCapture video_;
    uint64_t nextIndex_ = 0;
};

}  // namespace kavri::platform
