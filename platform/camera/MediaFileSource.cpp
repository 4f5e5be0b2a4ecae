#include "platform/camera/MediaFileSource.hpp"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace kavri::platform {

MediaFileSource::MediaFileSource(std::string path, Kind kind) : path_(std::move(path)), kind_(kind) {
    if (kind_ == Kind::image) {
        image_ = cv::imread(path_, cv::IMREAD_COLOR);
    } else {
        video_.open(path_);
    }
}

bool MediaFileSource::isOpen() const {
    std::lock_guard lock(mutex_);
    return kind_ == Kind::image ? !image_.empty() : video_.isOpened();
}

cv::Mat MediaFileSource::fill(const cv::Mat& picture, cv::Size size) {
    if (picture.empty()) return cv::Mat::zeros(size, CV_8UC3);
    const double factor =
        std::max(static_cast<double>(size.width) / picture.cols, static_cast<double>(size.height) / picture.rows);
    cv::Mat scaled;
    cv::resize(picture, scaled, cv::Size(), factor, factor, factor < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    const cv::Rect crop((scaled.cols - size.width) / 2, (scaled.rows - size.height) / 2, size.width, size.height);
    return scaled(crop & cv::Rect(0, 0, scaled.cols, scaled.rows)).clone();
}

cv::Mat MediaFileSource::renderFrame(uint64_t index, cv::Size size) {
    std::lock_guard lock(mutex_);
    if (kind_ == Kind::image) return fill(image_, size);
    cv::Mat picture;
    if (video_.isOpened()) {
        if (index != nextIndex_) video_.set(cv::CAP_PROP_POS_FRAMES, static_cast<double>(index));
        if (!video_.read(picture)) {
            video_.set(cv::CAP_PROP_POS_FRAMES, 0);  // loop
            video_.read(picture);
        }
        nextIndex_ = index + 1;
    }
    if (!picture.empty() && picture.type() != CV_8UC3) cv::cvtColor(picture, picture, cv::COLOR_GRAY2BGR);
    cv::Mat filled = fill(picture, size);
    return filled.size() == size ? filled : cv::Mat::zeros(size, CV_8UC3);
}

}  // namespace kavri::platform
