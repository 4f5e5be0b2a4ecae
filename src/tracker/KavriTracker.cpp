/*
 * Wraps a HybridTracker behind one recursive lock. The two newTracker calls build a fresh tracker
 * and learn a target through start. The two track calls then run frames through trackFrame and
 * return the homography, its inverse and the mode as a KavriTrackerResult. Byte spans are viewed
 * as grayscale cv::Mat headers without copying, and images that are not CV_8UC1 become empty
 * matrices, which the shared paths reject. targetLearned_ blocks tracking until a start has
 * succeeded.
 */
#include "tracker/KavriTracker.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "basics/AppLog.hpp"
#include "tracker/core/HybridTracker.hpp"

namespace kavri {

namespace {

constexpr const char* kComponent = "KavriTracker";

// A CV_8UC1 header over packed rows, or an empty matrix when the bytes do not cover the frame.
cv::Mat wrap(std::span<const uint8_t> data, int width, int height) {
    if (data.data() == nullptr || width <= 0 || height <= 0) return {};
    // Dividing instead of multiplying width by height cannot overflow: 100 bytes at width 30 hold
    // 3 full rows, too few for height 4.
    if (data.size() / static_cast<size_t>(width) < static_cast<size_t>(height)) return {};
    // The matrix shares the caller's bytes with a row step of width bytes, so it is valid only
    // while those bytes are.
    return cv::Mat(height, width, CV_8UC1, const_cast<uint8_t*>(data.data()), static_cast<size_t>(width));
}

std::string describe(const std::vector<double>& corners) {
    std::ostringstream text;
    text << '(';
    for (size_t i = 0; i < corners.size(); ++i) text << (i ? ", " : "") << corners[i];
    text << ')';
    return text.str();
}

std::array<float, 9> narrowed(const cv::Mat& H) {
    std::array<float, 9> values{};
    // Element i is read at row i / 3, column i % 3, so i = 5 reads H(1, 2); at<double> assumes a
    // double-typed 3×3 matrix.
    for (int i = 0; i < 9; ++i) values[static_cast<size_t>(i)] = static_cast<float>(H.at<double>(i / 3, i % 3));
    return values;
}

}  // namespace

KavriTracker::KavriTracker() = default;
KavriTracker::~KavriTracker() = default;

std::vector<cv::Point2f> KavriTracker::cornersFromArray(const std::vector<double>& corners) {
    std::vector<cv::Point2f> points(4, cv::Point2f(0, 0));
    if (corners.size() < 8) return points;
    for (size_t i = 0; i < 4; ++i)
        points[i] = cv::Point2f(static_cast<float>(corners[2 * i]), static_cast<float>(corners[2 * i + 1]));
    return points;
}

bool KavriTracker::newTracker(std::span<const uint8_t> data, int width, int height, const std::vector<double>& corners,
                              int targetWidth, int targetHeight) {
    std::lock_guard guard(lock_);
    // An empty matrix from wrap still reaches start, which replaces the old tracker before
    // refusing the frame.
    return start(wrap(data, width, height), corners, targetWidth, targetHeight);
}

bool KavriTracker::newTrackerWithImage(const cv::Mat& image, int /*width*/, int /*height*/,
                                       const std::vector<double>& corners, int targetWidth, int targetHeight) {
    std::lock_guard guard(lock_);
    return start(image.type() == CV_8UC1 ? image : cv::Mat(), corners, targetWidth, targetHeight);
}

bool KavriTracker::start(const cv::Mat& frame, const std::vector<double>& corners, int targetWidth, int targetHeight) {
    // Reset first, so a start refused before setTarget reports zero keypoints.
    profilingInfo_.keypointCount = 0;
    // The previous tracker and its learned target are dropped here, so after any failed start
    // every track returns null.
    tracker_ = HybridTracker::forMobileDevice();
    targetLearned_ = false;
    const auto points = cornersFromArray(corners);

    // Checked before the corners and the frame; this is the only refusal that is logged.
    if (targetWidth < 1 || targetHeight < 1) {
        AppLog::print(kComponent,
                      "KavriTracker: Error: invalid target width or height. Corners: " + describe(corners) + " ");
        return false;
    }
    // A frame that is missing or does not match its bytes, and corners that are not finite, make
    // no target; the tracker would raise or compute garbage on them.
    const bool finite = std::all_of(points.begin(), points.end(),
                                    [](const cv::Point2f& p) { return std::isfinite(p.x) && std::isfinite(p.y); });
    if (frame.empty() || !finite) return false;

    try {
        // setTarget may throw cv::Exception; it is caught and logged, so the caller sees only
        // false.
        targetLearned_ = tracker_->setTarget(frame, points, targetWidth, targetHeight);
    } catch (const cv::Exception& e) {
        AppLog::print(kComponent, std::string("KavriTracker: Error: ") + e.what());
        targetLearned_ = false;
    }
    profilingInfo_.keypointCount = tracker_->results.keypointCount;
    return targetLearned_;
}

std::shared_ptr<KavriTrackerResult> KavriTracker::track(std::span<const uint8_t> data, int width, int height) {
    std::lock_guard guard(lock_);
    return trackFrame(wrap(data, width, height));
}

std::shared_ptr<KavriTrackerResult> KavriTracker::trackWithImage(const cv::Mat& image, int /*width*/, int /*height*/) {
    std::lock_guard guard(lock_);
    return trackFrame(image.type() == CV_8UC1 ? image : cv::Mat());
}

std::shared_ptr<KavriTrackerResult> KavriTracker::trackFrame(const cv::Mat& frame) {
    // Null without a tracker (never started or deleted), before a successful start, or for an
    // empty or refused frame.
    if (!tracker_ || !targetLearned_ || frame.empty()) return nullptr;
    cv::Mat H;
    try {
        // H is used only after track returns true.
        if (!tracker_->track(frame, H)) return nullptr;
    } catch (const cv::Exception& e) {
        AppLog::print(kComponent, std::string("KavriTracker: Error: ") + e.what());
        return nullptr;
    }
    const cv::Mat Hinv = H.inv(cv::DECOMP_LU);
    // Mode 0 is reported as "AKAZE", any other value as "LK".
    const char* mode = tracker_->getLastMode() != 0 ? "LK" : "AKAZE";
    return std::make_shared<KavriTrackerResult>(narrowed(H), narrowed(Hinv), tracker_->getTargetWidth(),
                                                tracker_->getTargetHeight(), mode);
}

void KavriTracker::deleteTracker() {
    std::lock_guard guard(lock_);
    // Without a tracker the target size getters also return 0.
    tracker_.reset();
    targetLearned_ = false;
}

int KavriTracker::getTargetWidth() const {
    std::lock_guard guard(lock_);
    return tracker_ ? tracker_->getTargetWidth() : 0;
}

int KavriTracker::getTargetHeight() const {
    std::lock_guard guard(lock_);
    return tracker_ ? tracker_->getTargetHeight() : 0;
}

KavriTracker::ProfilingInfo KavriTracker::getProfilingInfo() const {
    std::lock_guard guard(lock_);
    // Returned as a copy taken under the lock, so a reader never sees a value that a concurrent
    // start is writing.
    return profilingInfo_;
}

}  // namespace kavri
