/*
 * Serves frames from a still image or a video file. The constructor decodes the image, or opens
 * the video and test-reads its first frame, and records any failure in error_, which nothing
 * changes afterwards. renderFrame reads the picture for a frame index under the mutex, seeking
 * only when indices are not consecutive and rewinding at the end of the file. fill then
 * centre-crops and scales the picture to the requested size.
 */
#include "platform/camera/MediaFileSource.hpp"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace kavri::platform {

namespace {

CaptureError undecodable(const std::string& path, const char* kind) {
    return CaptureError{CaptureError::kDomain, CaptureError::kDeviceIsNotAvailable,
                        std::string("the ") + kind + " file " + path + " cannot be decoded"};
}

}  // namespace

MediaFileSource::MediaFileSource(std::string path, Kind kind) : path_(std::move(path)), kind_(kind) {
    if (kind_ == Kind::image) {
        image_ = cv::imread(path_, cv::IMREAD_COLOR);
        if (image_.empty()) error_ = undecodable(path_, "image");
    } else {
        error_ = openVideo(video_, path_);
    }
}

bool MediaFileSource::isOpen() const {
    return !error();
}

std::optional<CaptureError> MediaFileSource::error() const {
    std::lock_guard lock(mutex_);
    return error_;
}

std::optional<CaptureError> MediaFileSource::openVideo(cv::VideoCapture& capture, const std::string& path) {
    cv::Mat first;
    // Reading a frame shows the codec works: a file that opens but yields no frame is reported the
    // same way as one that cannot be opened.
    if (!capture.open(path, cv::CAP_FFMPEG) || !capture.read(first) || first.empty()) {
        capture.release();
        return undecodable(path, "video");
    }
    // Rewinds after the test read so that renderFrame's first call, with nextIndex_ at 0, gets
    // frame 0 without seeking.
    capture.set(cv::CAP_PROP_POS_FRAMES, 0);
    return std::nullopt;
}

cv::Mat MediaFileSource::fill(const cv::Mat& picture, cv::Size size) {
    if (picture.empty() || size.width < 1 || size.height < 1) return {};
    // The largest part of the picture with the frame's aspect ratio, around its centre, then
    // scaled: the same as scaling the whole picture to cover the frame and cropping, at the cost
    // of the part that stays.
    const double factor =
        std::max(static_cast<double>(size.width) / picture.cols, static_cast<double>(size.height) / picture.rows);
    // For a 1920×1080 picture into 640×640, factor = max(0.333, 0.593) = 0.593, so the crop is
    // 1080×1080 at x = 420. The min and max keep the crop inside the picture and at least one
    // pixel wide.
    const int cropWidth = std::min(picture.cols, std::max(1, static_cast<int>(std::lround(size.width / factor))));
    const int cropHeight = std::min(picture.rows, std::max(1, static_cast<int>(std::lround(size.height / factor))));
    const cv::Rect crop((picture.cols - cropWidth) / 2, (picture.rows - cropHeight) / 2, cropWidth, cropHeight);
    cv::Mat filled;
    cv::resize(picture(crop), filled, size, 0, 0, factor < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    return filled;
}

cv::Mat MediaFileSource::renderFrame(uint64_t index, cv::Size size) {
    std::lock_guard lock(mutex_);
    if (error_) return {};
    if (kind_ == Kind::image) return fill(image_, size);
    cv::Mat picture;
    if (index != nextIndex_) video_.set(cv::CAP_PROP_POS_FRAMES, static_cast<double>(index));
    // At the end of the file the capture rewinds. The index itself is not wrapped, so the
    // following indices keep matching nextIndex_ and play on from the start.
    if (!video_.read(picture)) {
        video_.set(cv::CAP_PROP_POS_FRAMES, 0);  // loop
        video_.read(picture);
    }
    nextIndex_ = index + 1;
    if (!picture.empty() && picture.type() != CV_8UC3) cv::cvtColor(picture, picture, cv::COLOR_GRAY2BGR);
    return fill(picture, size);
}

}  // namespace kavri::platform
