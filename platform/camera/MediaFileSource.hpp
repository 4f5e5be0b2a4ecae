#pragma once

#include <memory>
#include <mutex>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>
#include <optional>
#include <string>

#include "platform/camera/FrameSource.hpp"

namespace kavri::platform {

/// A camera that sees a still image or a video file, scaled to fill each frame (centre-cropped
/// to the frame's aspect ratio). Videos are read through OpenCV's FFmpeg backend and play one file
/// frame per camera frame, looping. A file that cannot be decoded gives no frames: open() and
/// error() say why.
class MediaFileSource : public FrameSource {
public:
    enum class Kind { image, video };

    MediaFileSource(std::string path, Kind kind);
    bool isOpen() const;
    /// Why the file gives no frames; nothing when it decodes.
    std::optional<CaptureError> error() const;
    std::optional<CaptureError> open() override { return error(); }
    cv::Mat renderFrame(uint64_t index, cv::Size size) override;

    /// The picture scaled to cover `size`, cropped around its centre.
    static cv::Mat fill(const cv::Mat& picture, cv::Size size);
    /// Opens a video file through the FFmpeg backend and checks that its first frame decodes;
    /// `capture` is then back at the first frame. The error says the file cannot be decoded.
    static std::optional<CaptureError> openVideo(cv::VideoCapture& capture, const std::string& path);

private:
    const std::string path_;
    const Kind kind_;
    mutable std::mutex mutex_;
    std::optional<CaptureError> error_;
    cv::Mat image_;
    cv::VideoCapture video_;
    uint64_t nextIndex_ = 0;
};

}  // namespace kavri::platform
