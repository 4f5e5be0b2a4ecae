#include "tracker/core/HybridTracker.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>
#include <optional>

#include "tracker/core/FindHomographyWithSupport.hpp"
#include "tracker/core/RecyclingMatAllocator.hpp"
#include "tracker/core/TrackerError.hpp"

namespace kavri {

namespace {

constexpr int kModeAKAZE = 0;
constexpr int kModeLK = 1;

bool isFinite(const cv::Point2f& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Keeps the elements of the index-aligned support lists whose flag is set, in order; `keyPoints`
// (the positions in the key frame) is filtered alike when it is given.
void keepFlagged(const std::vector<uchar>& flags, std::vector<cv::Point2f>& targetPoints,
                 std::vector<cv::Point2f>& framePoints, std::vector<double>& responses,
                 std::vector<cv::Point2f>* keyPoints = nullptr) {
    size_t kept = 0;
    for (size_t i = 0; i < flags.size(); ++i) {
        if (!flags[i]) continue;
        targetPoints[kept] = targetPoints[i];
        framePoints[kept] = framePoints[i];
        responses[kept] = responses[i];
        if (keyPoints) (*keyPoints)[kept] = (*keyPoints)[i];
        ++kept;
    }
    targetPoints.resize(kept);
    framePoints.resize(kept);
    responses.resize(kept);
    if (keyPoints) keyPoints->resize(kept);
}

// Sets OpenCV's process-wide thread count for a scope and gives back the one before it.
class OpenCVThreadCount {
public:
    explicit OpenCVThreadCount(int count) : previous_(cv::getNumThreads()) { set(count); }
    ~OpenCVThreadCount() { set(previous_); }
    OpenCVThreadCount(const OpenCVThreadCount&) = delete;
    OpenCVThreadCount& operator=(const OpenCVThreadCount&) = delete;

private:
    static void set(int count) {
        if (cv::getNumThreads() != count) cv::setNumThreads(count);
    }
    const int previous_;
};

// What a detection runs with when the tracker has a thread count of its own (featureThreads > 0):
// that many threads, and memory from RecyclingMatAllocator. Otherwise OpenCV's settings as they are.
class DetectionScope {
public:
    explicit DetectionScope(int featureThreads) {
        if (featureThreads <= 0) return;
        threads_.emplace(featureThreads);
        // The scale space's images are written to pages that an earlier detection already used.
        recycling_.emplace(&RecyclingMatAllocator::shared());
    }

private:
    std::optional<OpenCVThreadCount> threads_;
    std::optional<DefaultMatAllocatorScope> recycling_;
};

// Working coordinates of a frame reduced by `scale`: pixel centres map as in cv::resize, so the
// full-resolution point p lands on scale · p + (scale − 1) / 2.
cv::Matx33d fullResToWorking(float scale) {
    const double s = scale, offset = (s - 1) / 2;
    return {s, 0, offset, 0, s, offset, 0, 0, 1};
}

}  // namespace

void HybridTracker::reduceToWorkingScale(const cv::Mat& frameFullRes, float scale, cv::Mat& working) {
    // A bilinear reduction by three or more samples only 2 × 2 of every block of source pixels:
    // fine print and guilloche alias into patterns that change from frame to frame and move the
    // keypoints by a working pixel or more. Exact halvings by box averaging come first (cheap and
    // free of aliasing), then bilinear for the rest (less than a twofold reduction). Every step
    // keeps the pixel-centre mapping of a single cv::resize by `scale`.
    cv::Mat source = frameFullRes;
    double remaining = scale;
    while (remaining <= 0.5 && source.cols >= 2 && source.rows >= 2) {
        cv::Mat halved;
        cv::resize(source, halved, cv::Size(0, 0), 0.5, 0.5, cv::INTER_AREA);
        source = halved;
        remaining *= 2;
    }
    cv::resize(source, working, cv::Size(0, 0), remaining, remaining, cv::INTER_LINEAR);
}

bool HybridTracker::isWithinReach(const std::vector<cv::Point2f>& corners, int _targetWidth, int _targetHeight,
                                  cv::Size frame) const {
    // Corners and sizes come from server data. The target is rectified on a canvas of the
    // document's size in frame pixels, and every frame is resized by the working scale, so an
    // absurd corner or side would allocate without bound. A document may stick out of the frame
    // by up to one frame size on each side, its sides may reach maxTargetSideFrames × the frame's
    // longer side, and frames are never enlarged beyond maxWorkingScale.
    const float width = static_cast<float>(frame.width), height = static_cast<float>(frame.height);
    for (const auto& c : corners) {
        if (c.x < -width || c.x > 2 * width || c.y < -height || c.y > 2 * height) return false;
    }
    const double longerSide = std::max(_targetWidth, _targetHeight);
    if (longerSide > maxTargetSideFrames * std::max(frame.width, frame.height)) return false;
    return parameters.targetSize / longerSide <= maxWorkingScale;
}

HybridTracker::~HybridTracker() {
    if (!callerThreadCount) return;
    if (cv::getNumThreads() != *callerThreadCount) cv::setNumThreads(*callerThreadCount);
    RecyclingMatAllocator::shared().releaseKept();
}

std::unique_ptr<HybridTracker> HybridTracker::forMobileDevice() {
    std::unique_ptr<HybridTracker> tracker(new HybridTracker());
    tracker->parameters = Parameters{
        .targetSize = 240,
        .matchRatio = 0.85f,
        .minInliers = 35,
        .minInliersWithSupport = 20,
        .minSupportInliers = 20,
        .supportFraction = 0.75f,
        .matchWeight = 5.0f,
        .ransacMaxIters = 300,
        .ransacConfidence = 0.995,
        .ransacThreshold = 2.0,
        .minCornerAngle = 65.0,
        .maxCornerAngle = 115.0,
    };
    tracker->parametersAKAZE = ParametersAKAZE{
        .descriptorType = cv::AKAZE::DESCRIPTOR_MLDB,
        .descriptorSize = 0,
        .descriptorChannels = 3,
        .nOctaves = 2,
        .nOctaveLayers = 1,
        .diffusivity = cv::KAZE::DIFF_CHARBONNIER,
        .marginFactor = 0.025f,
        .maxDetections = 5,
        .minKeypoints = 50,
        .maxKeypoints = 600,
        .startThreshold = 0.0001f,
        .thresholdStep = 0.00003f,
    };
    tracker->parametersLK = ParametersLK{
        .maxFramesLK = 10,
        .maxCount = 15,
        .epsilon = 0.001f,
        .maxLevel = 4,
        .winWidth = 21,
        .winHeight = 21,
    };
    return tracker;
}

cv::Ptr<cv::Feature2D> HybridTracker::createAKAZEInstance(float threshold) const {
    const auto& p = parametersAKAZE;
    return cv::AKAZE::create(static_cast<cv::AKAZE::DescriptorType>(p.descriptorType), p.descriptorSize,
                             p.descriptorChannels, threshold, p.nOctaves, p.nOctaveLayers,
                             static_cast<cv::KAZE::DiffusivityType>(p.diffusivity));
}

int HybridTracker::getTargetWidth() const {
    return static_cast<int>(static_cast<float>(targetWidth) / scale + 0.5);
}

int HybridTracker::getTargetHeight() const {
    return static_cast<int>(static_cast<float>(targetHeight) / scale + 0.5);
}

std::vector<cv::Point2f> HybridTracker::targetCorners() const {
    const float right = static_cast<float>(targetWidth - 1), bottom = static_cast<float>(targetHeight - 1);
    return {{0, 0}, {right, 0}, {right, bottom}, {0, bottom}};
}

bool HybridTracker::setTarget(cv::InputArray frameFullRes, std::vector<cv::Point2f> corners, int _targetWidth,
                              int _targetHeight) {
    KVR_REQUIRE(!frameFullRes.empty(), "!frameFullRes.empty()", "setTarget");
    KVR_REQUIRE(frameFullRes.type() == CV_8UC1, "frameFullRes.type() == CV_8UC1", "setTarget");
    KVR_REQUIRE(_targetWidth != 0, "_targetWidth!=0", "setTarget");
    KVR_REQUIRE(_targetHeight != 0, "_targetHeight!=0", "setTarget");

    results.keypointCount = 0;
    tracked = false;
    framesLost = 0;
    partlyHidden = false;
    searchCredit = 0;
    framesSinceSearch = 0;
    lostView.release();
    provisional = false;
    lastEstimate.release();
    lastMode = kModeAKAZE;
    framesInMode = 0;
    matcher.release();
    smallTargetPoints.clear();
    smallTargetDescriptors.release();
    // Corners that are not four finite points, or a negative size, describe no target; the
    // perspective solve and the resize below would fail or produce garbage on them.
    const bool validCorners = corners.size() == 4 && std::all_of(corners.begin(), corners.end(), isFinite);
    if (!validCorners || _targetWidth < 0 || _targetHeight < 0 ||
        !isWithinReach(corners, _targetWidth, _targetHeight, frameFullRes.size())) {
        detectorThreshold = -1;
        return false;
    }

    scale = static_cast<float>(parameters.targetSize) / static_cast<float>(std::max(_targetWidth, _targetHeight));
    for (auto& corner : corners) corner *= scale;

    targetWidth = static_cast<int>(static_cast<double>(static_cast<float>(_targetWidth) * scale) + 0.5);
    targetHeight = static_cast<int>(static_cast<double>(static_cast<float>(_targetHeight) * scale) + 0.5);

    const cv::Mat M = cv::getPerspectiveTransform(corners, targetCorners());
    cv::Mat smallTarget;
    const cv::Mat target = rectifyTarget(frameFullRes.getMat(), M, &smallTarget);
    cv::resize(target, targetHalf, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
    // The document's pose in the target's frame: the first frame is searched around it.
    lastEstimate = M.inv(cv::DECOMP_LU);
    previousEstimate.release();
    frameSearchThreshold = 0;
    if (!initializeAKAZE(target)) return false;
    initializeSmallTarget(smallTarget);
    learnFrameSearchThreshold(frameFullRes.getMat());
    return true;
}

void HybridTracker::learnFrameSearchThreshold(const cv::Mat& frameFullRes) {
    // At the target's threshold, a whole-frame search would describe and match every weak corner
    // of a cluttered background, a few times the budget, and the first frame after a loss would
    // take more than a camera interval. The frame on which the target is learned shows the scene
    // that the tracker will search: the first search takes the threshold that keeps that frame's
    // `maxFrameKeypoints` strongest, lowered as after any whole-frame search.
    cv::Mat frame;
    reduceToWorkingScale(frameFullRes, scale, frame);
    std::vector<cv::KeyPoint> keypoints;
    {
        // Also the first scale space of a whole frame: with recycled memory, the first search
        // after a loss writes to pages that are already there.
        const DetectionScope scope(featureThreads);
        detector->detect(frame, keypoints);
    }
    const auto budget = static_cast<size_t>(maxFrameKeypoints);
    if (keypoints.size() <= budget) return;
    std::vector<float> responses(keypoints.size());
    for (size_t i = 0; i < keypoints.size(); ++i) responses[i] = keypoints[i].response;
    std::nth_element(responses.begin(), responses.begin() + static_cast<std::ptrdiff_t>(budget - 1), responses.end(),
                     std::greater<>());
    frameSearchThreshold = responses[budget - 1] * frameSearchSlack;
}

cv::Mat HybridTracker::rectifyTarget(const cv::Mat& frameFullRes, const cv::Mat& frameToTarget,
                                     cv::Mat* smallTarget) const {
    // The target passes through the same reduction as every tracked frame: it is rectified at
    // full resolution (one interpolation at about 1:1) and then reduced. Rectifying an already
    // reduced frame would interpolate twice and leave the target softer than the frames; its
    // keypoints would then sit a fraction of a working pixel away from theirs, systematically,
    // which the homography turns into corner errors of several frame pixels.
    const cv::Matx33d toWorking = fullResToWorking(scale);
    const cv::Mat fullResToTarget = cv::Mat(toWorking.inv()) * frameToTarget * cv::Mat(toWorking);
    // Two working pixels more than needed on each side absorb the rounding of the reduction's
    // sizes; the surplus is cut off after it.
    const cv::Size fullResSize(static_cast<int>(std::ceil((targetWidth + 2) / scale)),
                               static_cast<int>(std::ceil((targetHeight + 2) / scale)));
    cv::Mat rectified, reduced;
    cv::warpPerspective(frameFullRes, rectified, fullResToTarget, fullResSize, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                        cv::Scalar(0));
    if (smallTarget) {
        // The reduced target comes from the same full-resolution rectification, as a frame that
        // shows the document smaller would.
        const auto side = [](int working) { return static_cast<int>(working * smallTargetFactor + 0.5); };
        cv::Mat small;
        reduceToWorkingScale(rectified, static_cast<float>(scale * smallTargetFactor), small);
        *smallTarget =
            small(cv::Rect(0, 0, std::min(side(targetWidth), small.cols), std::min(side(targetHeight), small.rows)))
                .clone();
    }
    reduceToWorkingScale(rectified, scale, reduced);
    return reduced(cv::Rect(0, 0, std::min(targetWidth, reduced.cols), std::min(targetHeight, reduced.rows))).clone();
}

bool HybridTracker::initializeAKAZE(const cv::Mat& target) {
    const auto& p = parametersAKAZE;
    margin = static_cast<int>(std::min(target.rows, target.cols) * static_cast<double>(p.marginFactor) + 0.5);
    cv::Mat mask = cv::Mat::zeros(target.size(), CV_8U);
    cv::rectangle(mask, cv::Point(margin, margin), cv::Point(target.cols - margin, target.rows - margin),
                  cv::Scalar(255), -1, cv::LINE_8);

    detectorThreshold = std::max(0.0f, p.startThreshold);
    detector = createAKAZEInstance(detectorThreshold);
    std::vector<cv::KeyPoint> targetKeypoints;
    detector->detect(target, targetKeypoints, mask);
    int count = static_cast<int>(targetKeypoints.size());
    results.keypointCount = count;

    float step = count < p.minKeypoints ? -p.thresholdStep : count > p.maxKeypoints ? p.thresholdStep : 0.0f;
    int detections = 1;
    for (;;) {
        if (count >= p.minKeypoints && count <= p.maxKeypoints) {
            detector->compute(target, targetKeypoints, targetDescriptors);
            cv::KeyPoint::convert(targetKeypoints, targetPoints);
            matcher = cv::BFMatcher::create(detector->defaultNorm(), false);
            return true;
        }
        if (detections == p.maxDetections) {
            detectorThreshold = -1;
            return false;
        }
        detectorThreshold = static_cast<float>(std::max(0.0, static_cast<double>(detectorThreshold + step)));
        detector = createAKAZEInstance(detectorThreshold);
        detector->detect(target, targetKeypoints, mask);
        count = static_cast<int>(targetKeypoints.size());
        // Raising the threshold overshot below the minimum: step back by half the step.
        if (step > 0 && count < p.minKeypoints) step *= -0.5f;
        ++detections;
    }
}

void HybridTracker::initializeSmallTarget(const cv::Mat& smallTarget) {
    // The same detector (threshold and constants) as the full-size target, with a border ignored
    // alike; no threshold of its own: what it finds at the settled threshold is what a frame
    // showing the document that small yields. At most maxKeypoints, the strongest, keep the
    // matching's cost bounded.
    const auto& p = parametersAKAZE;
    const int smallMargin =
        static_cast<int>(std::min(smallTarget.rows, smallTarget.cols) * static_cast<double>(p.marginFactor) + 0.5);
    cv::Mat mask = cv::Mat::zeros(smallTarget.size(), CV_8U);
    cv::rectangle(mask, cv::Point(smallMargin, smallMargin),
                  cv::Point(smallTarget.cols - smallMargin, smallTarget.rows - smallMargin), cv::Scalar(255), -1,
                  cv::LINE_8);
    std::vector<cv::KeyPoint> keypoints;
    detector->detect(smallTarget, keypoints, mask);
    if (keypoints.empty()) return;
    if (keypoints.size() > static_cast<size_t>(p.maxKeypoints)) {
        std::stable_sort(keypoints.begin(), keypoints.end(),
                         [](const cv::KeyPoint& a, const cv::KeyPoint& b) { return a.response > b.response; });
        keypoints.resize(static_cast<size_t>(p.maxKeypoints));
    }
    detector->compute(smallTarget, keypoints, smallTargetDescriptors);
    // Pixel centres as reduceToWorkingScale maps them: a rectified pixel p lands on s · p + (s − 1) / 2
    // in the full-size target (s = scale) and on s·f · p + (s·f − 1) / 2 in the reduced one.
    const double f = smallTargetFactor, s = scale;
    smallTargetPoints.clear();
    for (const auto& keypoint : keypoints) {
        const auto toTarget = [&](double v) { return static_cast<float>((v - (s * f - 1) / 2) / f + (s - 1) / 2); };
        smallTargetPoints.emplace_back(toTarget(keypoint.pt.x), toTarget(keypoint.pt.y));
    }
}

bool HybridTracker::track(cv::InputArray frameFullRes, cv::OutputArray homography) {
    KVR_REQUIRE(!frameFullRes.empty(), "!frameFullRes.empty()", "track");
    KVR_REQUIRE(frameFullRes.type() == CV_8UC1, "frameFullRes.type() == CV_8UC1", "track");
    if (!matcher) {
        // No target learned: nothing to track against.
        homography.release();
        return false;
    }

    // With a thread count of its own, the tracker runs everything but the feature frame's
    // detection and description on one thread; without, it leaves OpenCV's count alone. The count
    // stays at one between frames: setting it anew around every frame made the pool's threads
    // leave and join again, and flow frames, which need no pool, paid for it.
    if (featureThreads > 0) {
        if (!callerThreadCount) callerThreadCount = cv::getNumThreads();
        if (cv::getNumThreads() != 1) cv::setNumThreads(1);
    }
    cv::Mat frame;
    reduceToWorkingScale(frameFullRes.getMat(), scale, frame);
    // This frame's flow pyramid is built when a flow search first needs it.
    framePyramid.clear();

    if (skipsWhileLost(frame)) {
        // A skipped frame counts as a failed feature frame.
        framesInMode = lastMode == kModeAKAZE ? framesInMode + 1 : 1;
        lastMode = kModeAKAZE;
        ++framesLost;
        homography.release();
        return false;
    }
    // Around the last pose while it is known: the last frame's, or the target's for the first frame.
    detectionRegion = framesLost == 0 ? searchRegion(frame.size()) : cv::Rect();

    // Feature frames take support points as given (the positions a failed flow step measured in
    // this frame), propagated by flow from the previous frame, or none.
    enum class Support { none, given, propagated };
    const auto features = [&](Support support) {
        if (support == Support::none) return trackWithAKAZE(frame);
        return trackWithAKAZE(frame, supportTargetPoints, supportFramePoints, supportPointResponses,
                              support == Support::propagated);
    };
    const int maxFramesLK = parametersLK.maxFramesLK;
    int road = kModeAKAZE;
    Support support = Support::none;
    if (lastMode == kModeAKAZE && tracked && !provisional) {
        road = kModeLK;
    } else if (lastMode == kModeLK && framesInMode == maxFramesLK && tracked) {
        support = Support::propagated;
    } else if (lastMode == kModeLK && framesInMode < maxFramesLK && tracked) {
        road = kModeLK;
    }
    // Only a search of the whole frame after a loss keeps just the strongest keypoints.
    const bool searchWhileLost = road == kModeAKAZE && detectionRegion.empty() && framesLost > 0;
    cv::Mat estimate = road == kModeLK ? trackWithLK(frame) : features(support);
    bool sane = !estimate.empty() && isSane(estimate);

    if (road == kModeLK && !sane) {
        // Flow lost the document: features search around the last pose first, then, below, the
        // whole frame, in case it has moved far.
        support = Support::given;
        estimate = features(support);
        road = kModeAKAZE;
        sane = !estimate.empty() && isSane(estimate);
    }
    if (!sane && !detectionRegion.empty()) {
        // Nothing sane around the last pose: the document may have jumped; search everywhere.
        detectionRegion = cv::Rect();
        estimate = features(support);
        sane = !estimate.empty() && isSane(estimate);
    }
    // A document found again by the reduced search after a loss is located, but not as precisely
    // as the flow road needs its seed: the next frame takes features around it, with all its
    // keypoints, and seeds the flow road.
    provisional = road == kModeAKAZE && sane && searchWhileLost;
    if (road == kModeAKAZE && sane && !provisional) {
        alignToTarget(frame, estimate);
        initializeLK(frame, frameKeypoints, estimate);
    }

    framesInMode = road == lastMode ? framesInMode + 1 : 1;
    if (sane && tracked)
        lastEstimate.copyTo(previousEstimate);
    else
        previousEstimate.release();
    tracked = sane;
    lastMode = road;
    framesLost = sane ? 0 : framesLost + 1;
    if (sane) estimate.copyTo(lastEstimate);

    if (sane) {
        scaleHomography(estimate, 1.0f / scale);
        stretchToReportedTargetSize(estimate);
    }
    if (estimate.empty())
        homography.release();
    else
        estimate.copyTo(homography);
    return tracked;
}

cv::Mat HybridTracker::trackWithAKAZE(const cv::Mat& frame) {
    static const std::vector<cv::Point2f> noPoints;
    static const std::vector<double> noResponses;
    return trackWithAKAZE(frame, noPoints, noPoints, noResponses, false);
}

cv::Mat HybridTracker::trackWithAKAZE(const cv::Mat& frame, const std::vector<cv::Point2f>& supportTarget,
                                      const std::vector<cv::Point2f>& supportFrame,
                                      const std::vector<double>& responses, bool propagate) {
    cv::Mat descriptors;
    detectFeatures(frame, detectionRegion, descriptors);
    if (descriptors.empty()) return {};

    // Support for this frame: the given points, or with `propagate` the ones flow carries into it
    // (carried once, when an estimate first needs them).
    const std::vector<cv::Point2f>* target = &supportTarget;
    const std::vector<cv::Point2f>* framePositions = &supportFrame;
    const std::vector<double>* weights = &responses;
    std::vector<cv::Point2f> carriedTarget, carriedFrame;
    std::vector<double> carriedResponses;
    bool supportReady = !propagate || supportFrame.empty();
    const auto carrySupport = [&] {
        if (supportReady) return;
        supportReady = true;
        std::vector<uchar> status;
        calcFlow(frame, supportFrame, carriedFrame, status);
        carriedTarget = supportTarget;
        carriedResponses = responses;
        std::vector<cv::Point2f> carriedKey = supportKeyPoints;
        const bool fromKeyFrame = carriedKey.size() == supportFrame.size();
        keepFlagged(status, carriedTarget, carriedFrame, carriedResponses, fromKeyFrame ? &carriedKey : nullptr);
        if (fromKeyFrame) refineFromKeyFrame(carriedKey, carriedFrame);
        target = &carriedTarget;
        framePositions = &carriedFrame;
        weights = &carriedResponses;
    };

    // The estimate from the matches of the frame keypoints that have one (`ratio` finite).
    const auto estimate = [&](const std::vector<float>& ratio,
                              const std::vector<cv::Point2f>& matchedTarget) -> cv::Mat {
        std::vector<cv::Point2f> framePoints, targetPoints;
        for (size_t i = 0; i < ratio.size(); ++i) {
            if (std::isinf(ratio[i])) continue;
            framePoints.push_back(frameKeypoints[i].pt);
            targetPoints.push_back(matchedTarget[i]);
        }
        if (framePoints.size() < 4) return {};
        carrySupport();

        cv::Mat mask;
        if (!target->empty()) {
            cv::Mat supportMask;
            const int maxSupportPoints =
                static_cast<int>(static_cast<float>(framePoints.size()) * parameters.supportFraction);
            cv::Mat H =
                findHomographyWithSupport(targetPoints, framePoints, *target, *framePositions, *weights,
                                          maxSupportPoints, parameters.ransacThreshold, parameters.matchWeight, mask,
                                          supportMask, parameters.ransacMaxIters, parameters.ransacConfidence);
            if (H.empty()) return {};
            const int matchInliers = cv::countNonZero(mask);
            const int supportInliers = cv::countNonZero(supportMask);
            if (supportInliers < parameters.minSupportInliers && matchInliers < parameters.minInliers) return {};
            if (supportInliers >= parameters.minSupportInliers && matchInliers < parameters.minInliersWithSupport)
                return {};
            return H;
        }

        cv::Mat H = cv::findHomography(targetPoints, framePoints, cv::RANSAC, parameters.ransacThreshold, mask,
                                       parameters.ransacMaxIters, parameters.ransacConfidence);
        if (H.empty() || cv::countNonZero(mask) < parameters.minInliers) return {};
        return H;
    };

    // The full-size target first: wherever it finds the document, the reduced one is not needed,
    // and its extra matches would only add outliers. When it finds nothing sane around the pose,
    // the document may be seen smaller than the full-size target's keypoints reach: the matches of
    // the reduced target are added to those of the frame keypoints that have none, or replace a
    // less distinctive one, so that every frame keypoint enters once and the inliers that the
    // acceptance thresholds count are distinct points of the frame. Each set has its own ratio
    // test: a feature that both sets hold would fail a ratio test over their union. A search of
    // the whole frame does not try it: there, on a cluttered background, a document too small for
    // the full-size target keeps too few features for the reduced one as well, and every frame
    // without the document would pay for the second matching and estimate.
    std::vector<float> ratio(static_cast<size_t>(descriptors.rows), std::numeric_limits<float>::infinity());
    std::vector<cv::Point2f> matchedTarget(ratio.size());
    matchTargetSet(descriptors, targetDescriptors, targetPoints, ratio, matchedTarget);
    cv::Mat H = estimate(ratio, matchedTarget);
    if ((H.empty() || !isSane(H)) && !detectionRegion.empty() && !smallTargetDescriptors.empty()) {
        matchTargetSet(descriptors, smallTargetDescriptors, smallTargetPoints, ratio, matchedTarget);
        H = estimate(ratio, matchedTarget);
    }
    return H;
}

void HybridTracker::matchTargetSet(const cv::Mat& descriptors, const cv::Mat& setDescriptors,
                                   const std::vector<cv::Point2f>& setPoints, std::vector<float>& ratio,
                                   std::vector<cv::Point2f>& targetPoint) const {
    if (setDescriptors.rows < 2) return;
    std::vector<std::vector<cv::DMatch>> knnMatches;
    matcher->knnMatch(descriptors, setDescriptors, knnMatches, 2);
    for (const auto& pair : knnMatches) {
        if (pair.size() < 2 || !(pair[0].distance < parameters.matchRatio * pair[1].distance)) continue;
        const auto query = static_cast<size_t>(pair[0].queryIdx);
        const float r = pair[0].distance / pair[1].distance;
        if (!(r < ratio[query])) continue;
        ratio[query] = r;
        targetPoint[query] = setPoints[static_cast<size_t>(pair[0].trainIdx)];
    }
}

void HybridTracker::detectFeatures(const cv::Mat& frame, const cv::Rect& region, cv::Mat& descriptors) {
    if (!region.empty()) {
        // The scale space is built on the region alone, and the keypoints are moved back into
        // frame coordinates. A crop has a contrast factor of its own, so its keypoints are not
        // exactly those a whole-frame detection finds there, but the alignment on the target image
        // refines every estimate anyway, and most of the frame's diffusion is saved. Descriptors
        // and matching are spent only on keypoints within the margin of where the document can
        // be, not on the background in the corners of the region.
        const cv::Mat crop = frame(region);
        std::vector<cv::Point> area;
        for (const auto& p : detectionArea) area.push_back(p - region.tl());
        detectionMask.create(crop.size(), CV_8U);
        detectionMask.setTo(0);
        cv::fillConvexPoly(detectionMask, area, cv::Scalar(255));
        cv::polylines(detectionMask, area, true, cv::Scalar(255), 2 * detectionMargin + 1);
        // The mask, kept from one detection to the next, is made before the scope: the recycled
        // blocks serve the scale space alone.
        const DetectionScope scope(featureThreads);
        detector->detectAndCompute(crop, detectionMask, frameKeypoints, descriptors);
        const cv::Point2f offset(static_cast<float>(region.x), static_cast<float>(region.y));
        for (auto& keypoint : frameKeypoints) keypoint.pt += offset;
        return;
    }
    // The whole frame: a cluttered background gives thousands of keypoints, and the descriptors
    // and matching of every weak corner would cost more than a camera interval. Only the
    // `maxFrameKeypoints` strongest are described and matched. AKAZE builds its scale space anew
    // for every call, so they are not chosen by a detection followed by a description (two scale
    // spaces) but by a raised threshold in a single detection: the response of the weakest
    // keypoint kept by the last whole-frame search, lowered a little, as the next frame of the same
    // scene nearly repeats it. Whatever that threshold lets through beyond the budget is dropped,
    // weakest first; when it lets through too few, the next search lowers it further.
    const DetectionScope scope(featureThreads);
    const float threshold = std::max(detectorThreshold, frameSearchThreshold);
    const cv::Ptr<cv::Feature2D> frameDetector =
        threshold == detectorThreshold ? detector : createAKAZEInstance(threshold);
    cv::Mat all;
    frameDetector->detectAndCompute(frame, cv::noArray(), frameKeypoints, all);
    const size_t budget = static_cast<size_t>(maxFrameKeypoints);
    if (frameKeypoints.size() < budget * 3 / 4) {
        frameSearchThreshold = threshold * 0.5f;
    } else if (frameKeypoints.size() > budget) {
        // Sorted by response, ties by position, so that the choice does not depend on the
        // detector's order of output.
        std::vector<int> order(frameKeypoints.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
        std::stable_sort(order.begin(), order.end(), [this](int i, int j) {
            const cv::KeyPoint &a = frameKeypoints[static_cast<size_t>(i)], &b = frameKeypoints[static_cast<size_t>(j)];
            if (a.response != b.response) return a.response > b.response;
            return a.pt.y != b.pt.y ? a.pt.y < b.pt.y : a.pt.x < b.pt.x;
        });
        order.resize(budget);
        std::vector<cv::KeyPoint> kept(budget);
        descriptors.create(static_cast<int>(budget), all.cols, all.type());
        for (size_t i = 0; i < budget; ++i) {
            kept[i] = frameKeypoints[static_cast<size_t>(order[i])];
            all.row(order[i]).copyTo(descriptors.row(static_cast<int>(i)));
        }
        frameKeypoints.swap(kept);
        frameSearchThreshold = frameKeypoints.back().response * frameSearchSlack;
        return;
    }
    descriptors = all;
}

cv::Rect HybridTracker::searchRegion(cv::Size frame) {
    detectionArea.clear();
    if (lastEstimate.empty()) return {};
    std::vector<cv::Point2f> corners;
    cv::perspectiveTransform(targetCorners(), corners, lastEstimate);
    if (!std::all_of(corners.begin(), corners.end(), isFinite)) return {};
    float left = corners[0].x, right = left, top = corners[0].y, bottom = top;
    for (const auto& c : corners) {
        left = std::min(left, c.x), right = std::max(right, c.x);
        top = std::min(top, c.y), bottom = std::max(bottom, c.y);
    }
    const float widen = static_cast<float>(searchMarginFraction) * std::max(right - left, bottom - top);
    // The motion since: the corners where they get to when they keep moving as they did between
    // the last two frames, when both were tracked.
    std::vector<cv::Point2f> area = corners;
    if (!previousEstimate.empty()) {
        std::vector<cv::Point2f> before;
        cv::perspectiveTransform(targetCorners(), before, previousEstimate);
        for (size_t i = 0; i < corners.size(); ++i) {
            const cv::Point2f ahead = 2 * corners[i] - before[i];
            if (!isFinite(ahead)) continue;
            area.push_back(ahead);
            left = std::min(left, ahead.x), right = std::max(right, ahead.x);
            top = std::min(top, ahead.y), bottom = std::max(bottom, ahead.y);
        }
    }
    // Far outside the frame (or absurdly large) the document cannot be searched for around its pose.
    const float limit = 4.0f * static_cast<float>(std::max(frame.width, frame.height));
    if (std::max({std::abs(left), std::abs(right), std::abs(top), std::abs(bottom)}) > limit) return {};
    const cv::Rect region = cv::Rect(cv::Point(cvFloor(left - widen), cvFloor(top - widen)),
                                     cv::Point(cvCeil(right + widen), cvCeil(bottom + widen))) &
                            cv::Rect(cv::Point(0, 0), frame);
    // A region too thin to hold a keypoint's neighbourhood finds nothing.
    if (region.width < 48 || region.height < 48) return {};
    std::vector<cv::Point2f> hull;
    cv::convexHull(area, hull);
    for (const auto& p : hull) detectionArea.emplace_back(cvRound(p.x), cvRound(p.y));
    detectionMargin = cvCeil(widen);
    return region;
}

bool HybridTracker::skipsWhileLost(const cv::Mat& frame) {
    if (tracked) return false;
    // Searches while lost are paid from a credit that grows by one per frame up to two searches'
    // worth: a view that stays the same is searched when the credit is full and
    // stillViewSearchInterval frames have passed since the last search, so that one search is
    // always held in reserve; a view that changes (the document coming back) spends it at once.
    // Either way no more than one frame in lostSearchInterval is searched in the long run, and
    // in a still view one in stillViewSearchInterval.
    const int full = 2 * lostSearchInterval;
    const bool firstFrames = framesLost < lostSearchInterval;
    searchCredit = firstFrames ? full : std::min(full, searchCredit + 1);
    ++framesSinceSearch;
    cv::Mat view;
    cv::resize(frame, view, cv::Size(), lostViewScale, lostViewScale, cv::INTER_AREA);
    const bool changed = lostView.size() != view.size() ||
                         cv::norm(view, lostView, cv::NORM_L1) > lostViewChange * static_cast<double>(view.total());
    const bool stillViewDue = searchCredit == full && framesSinceSearch >= stillViewSearchInterval;
    const bool search = firstFrames || stillViewDue || (searchCredit >= lostSearchInterval && changed);
    if (!search) return true;
    if (!firstFrames) searchCredit -= lostSearchInterval;
    framesSinceSearch = 0;
    lostView = view;
    return false;
}

bool HybridTracker::alignToTarget(const cv::Mat& frame, cv::Mat& estimate) {
    // Keypoints are found at whole pixels of a coarse scale space, so a feature frame's estimate
    // is off by a working pixel or so, and the flow frames that follow inherit it. An alignment
    // of the whole target image onto the frame (enhanced correlation, which ignores gain and
    // offset of the lighting) brings it well under a pixel. It runs at half the working scale on
    // the part of the frame around the estimate, which keeps it to a few milliseconds, and is kept
    // only when it converges close to the estimate, correlates well and is sane. Flow frames are
    // aligned too: their estimate is that of points carried through several frames.
    std::vector<cv::Point2f> before;
    cv::perspectiveTransform(targetCorners(), before, estimate);
    const cv::Rect region =
        (cv::boundingRect(before) + cv::Size(16, 16) - cv::Point(8, 8)) & cv::Rect(cv::Point(0, 0), frame.size());
    if (region.width < 16 || region.height < 16) return false;
    cv::Mat input;
    cv::resize(frame(region), input, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
    // Half scale as INTER_AREA maps pixel centres, and the region's offset.
    const cv::Matx33d half(0.5, 0, -0.25, 0, 0.5, -0.25, 0, 0, 1);
    const cv::Matx33d shift(1, 0, -region.x, 0, 1, -region.y, 0, 0, 1);
    cv::Matx33d start = half * shift * cv::Matx33d(estimate) * half.inv();
    start *= 1.0 / start(2, 2);
    const cv::Matx33d toWorking = (half * shift).inv();
    // Which parts of the target are hidden, judged on the frame at the estimate.
    cv::Mat inputMask, hiddenCells;
    const bool enoughSeen = seenTargetParts(input, start, inputMask, hiddenCells);
    // The whole target is aligned under the light of the frame, measured on the parts that are
    // seen. The alignment on the seen parts alone compares the unlit target: there the light
    // measured at the edge of a hand pulled the estimate towards it (occluded textured sequence:
    // median 1.6 → 4.3 px).
    const cv::Mat lit = litTarget(input, start, hiddenCells);
    // The alignment, from the estimate, on the seen part of the input (all of it when the mask is
    // empty); a homography between working frames, empty when it fails or correlates poorly.
    const auto align = [&](const cv::Mat& inputMask, int iterations) -> cv::Mat {
        const cv::Mat& templateImage = inputMask.empty() ? lit : targetHalf;
        cv::Mat warp;
        cv::Mat(start).convertTo(warp, CV_32F);
        try {
            const double cc = cv::findTransformECC(
                templateImage, input, warp, cv::MOTION_HOMOGRAPHY,
                cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, iterations, 1e-4), inputMask, 1);
            if (cc < minAlignmentCorrelation) return {};
        } catch (const cv::Exception&) {
            return {};
        }
        cv::Matx33d back = toWorking * cv::Matx33d(warp) * half;
        back *= 1.0 / back(2, 2);
        return cv::Mat(back);
    };
    const auto withinShift = [&](const cv::Mat& aligned, double maxShift) {
        if (aligned.empty() || !isSane(aligned)) return false;
        std::vector<cv::Point2f> after;
        cv::perspectiveTransform(targetCorners(), after, aligned);
        for (size_t i = 0; i < 4; ++i)
            if (cv::norm(before[i] - after[i]) > maxShift) return false;
        return true;
    };
    // A hidden part of the document lowers the correlation and can pull the alignment off: it is
    // aligned again on the part that is seen. Fewer pixels, and an estimate that the hidden part
    // has pulled further, take more iterations and a longer way to converge. A hand stays for a
    // while: after a frame that needed it, the alignment on the seen part comes first.
    const bool hiddenBefore = partlyHidden;
    partlyHidden = false;
    if (!hiddenBefore) {
        const cv::Mat aligned = align(cv::Mat(), 5);
        if (withinShift(aligned, maxAlignmentShift)) {
            aligned.copyTo(estimate);
            return true;
        }
    }
    if (!enoughSeen) return false;
    if (inputMask.empty()) {
        // Seen whole after all (the hand has gone): the plain alignment, as on any clear view.
        if (!hiddenBefore) return false;
        const cv::Mat aligned = align(cv::Mat(), 5);
        if (!withinShift(aligned, maxAlignmentShift)) return false;
        aligned.copyTo(estimate);
        return true;
    }
    partlyHidden = true;
    const cv::Mat aligned = align(inputMask, maxMaskedAlignmentIterations);
    if (!withinShift(aligned, maxMaskedAlignmentShift)) return false;
    aligned.copyTo(estimate);
    return true;
}

cv::Mat HybridTracker::litTarget(const cv::Mat& input, const cv::Matx33d& targetToInput,
                                 const cv::Mat& hiddenCells) const {
    // The correlation ignores one gain and offset for the whole target, but light that varies
    // across the document (a lamp's falloff, the shadow of a hand's edge) changes the target's
    // grey levels part by part, and the alignment follows the light instead of the texture. The
    // light is smooth where the texture is not: the ratio of the frame's local mean, seen at the
    // estimate, to the target's is the light on each part, and the target lit by it is what the
    // frame should show. Parts judged hidden take the light of their seen surroundings (a hand
    // would pass for a shadow); parts outside the frame keep the target as it is.
    cv::Mat seen, valid;
    cv::warpPerspective(input, seen, cv::Mat(targetToInput), targetHalf.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                        cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::warpPerspective(cv::Mat(input.size(), CV_8U, cv::Scalar(255)), valid, cv::Mat(targetToInput), targetHalf.size(),
                        cv::INTER_NEAREST | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::Mat seenMean, targetMean, validShare;
    seen.convertTo(seenMean, CV_32F);
    targetHalf.convertTo(targetMean, CV_32F);
    if (!hiddenCells.empty()) valid.setTo(0, hiddenCells);
    valid.convertTo(validShare, CV_32F, 1.0 / 255);
    seenMean = seenMean.mul(validShare);
    targetMean = targetMean.mul(validShare);
    const double sigma = lightingScale * std::max(targetHalf.cols, targetHalf.rows);
    cv::GaussianBlur(seenMean, seenMean, cv::Size(), sigma);
    cv::GaussianBlur(targetMean, targetMean, cv::Size(), sigma);
    cv::GaussianBlur(validShare, validShare, cv::Size(), sigma);
    cv::Mat light = seenMean / cv::max(targetMean, 1.0f);
    const cv::Mat measured = validShare >= 0.1f;
    double darkest = 0, brightest = 0;
    cv::minMaxLoc(light, &darkest, &brightest, nullptr, nullptr, measured);
    // Under an even light the ratio varies only with the estimate's error and the noise, and
    // the target is aligned as it is.
    if (darkest <= 0 || brightest < minLightSpread * darkest) return targetHalf;
    light.setTo(1.0f, ~measured);
    cv::Mat target, lit;
    targetHalf.convertTo(target, CV_32F);
    target = target.mul(light);
    target.convertTo(lit, CV_8U);
    return lit;
}

bool HybridTracker::seenTargetParts(const cv::Mat& input, const cv::Matx33d& targetToInput, cv::Mat& inputMask,
                                    cv::Mat& hiddenCells) const {
    // A hand or another object over the document disagrees with the target image; aligned with
    // it, the correlation drops and the estimate is pulled towards it. The target is cut into
    // cells and each textured one is compared with the frame at the estimate: one whose
    // normalised correlation stays low is hidden. When any is, the alignment runs on the seen
    // textured cells alone: a cell of little texture cannot tell whether it is hidden, and under
    // a hand its grey level would still bias the correlation.
    cv::Mat seen;
    cv::warpPerspective(input, seen, cv::Mat(targetToInput), targetHalf.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                        cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::Mat targetMask(targetHalf.size(), CV_8U, cv::Scalar(0));
    hiddenCells.release();
    int textured = 0, hidden = 0;
    for (int row = 0; row < alignmentCellRows; ++row) {
        for (int col = 0; col < alignmentCellColumns; ++col) {
            const cv::Rect cell(
                cv::Point(col * targetHalf.cols / alignmentCellColumns, row * targetHalf.rows / alignmentCellRows),
                cv::Point((col + 1) * targetHalf.cols / alignmentCellColumns,
                          (row + 1) * targetHalf.rows / alignmentCellRows));
            cv::Scalar targetMean, targetDeviation, seenMean, seenDeviation;
            cv::meanStdDev(targetHalf(cell), targetMean, targetDeviation);
            if (targetDeviation[0] < minCellDeviation) continue;
            ++textured;
            cv::meanStdDev(seen(cell), seenMean, seenDeviation);
            double correlation = 0;
            // A flat object over the cell leaves it without its contrast; a shared edge can still
            // correlate well.
            if (seenDeviation[0] >= minCellContrast * targetDeviation[0]) {
                cv::Mat a, b;
                targetHalf(cell).convertTo(a, CV_64F, 1, -targetMean[0]);
                seen(cell).convertTo(b, CV_64F, 1, -seenMean[0]);
                correlation = a.dot(b) / (static_cast<double>(cell.area()) * targetDeviation[0] * seenDeviation[0]);
            }
            if (correlation < minCellCorrelation) {
                ++hidden;
                if (hiddenCells.empty()) hiddenCells = cv::Mat::zeros(targetHalf.size(), CV_8U);
                hiddenCells(cell).setTo(255);
            } else
                targetMask(cell).setTo(255);
        }
    }
    inputMask.release();
    if (hidden == 0) return true;
    if (hidden > textured * maxHiddenCellShare) return false;
    cv::warpPerspective(targetMask, inputMask, cv::Mat(targetToInput), input.size(), cv::INTER_NEAREST,
                        cv::BORDER_CONSTANT, cv::Scalar(0));
    return true;
}

bool HybridTracker::isSane(const cv::Mat& homography) const {
    // A degenerate or non-finite estimate (NaN entries, corners at infinity or coinciding) is
    // never sane: a corner angle that cannot be computed fails the check.
    if (homography.rows != 3 || homography.cols != 3 || homography.type() != CV_64F) return false;
    if (!cv::checkRange(homography)) return false;

    std::vector<cv::Point2f> p;
    cv::perspectiveTransform(targetCorners(), p, homography);
    if (!std::all_of(p.begin(), p.end(), isFinite)) return false;

    float previousCross = 0;
    for (size_t i = 0; i < 4; ++i) {
        const cv::Point2f a = p[i], b = p[(i + 1) % 4], c = p[(i + 2) % 4];
        const float cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        if (i > 0 && previousCross * cross < 0) return false;
        previousCross = cross;

        const cv::Point2f ab = a - b, cb = c - b;
        // The divisor 3.1415 (not π) is part of the tuned limits: every angle reads 1.00003 × true.
        const double angle =
            std::acos(static_cast<double>(ab.dot(cb)) / (cv::norm(ab) * cv::norm(cb))) * 180.0 / 3.1415;
        if (!std::isfinite(angle)) return false;
        if (angle < parameters.minCornerAngle || angle > parameters.maxCornerAngle) return false;
    }
    return true;
}

void HybridTracker::stretchToReportedTargetSize(cv::Mat& homography) const {
    // After scaling, the rectified target's pixel centres 0 … targetWidth − 1 span
    // (targetWidth − 1) / scale target units, while the reported width is targetWidth / scale
    // rounded. Everyone who uses a result maps the rectangle (0, 0) … (width − 1, height − 1) of
    // the reported size through the homography; stretching the target units by the ratio of the
    // two spans makes that rectangle land on the document's corners. Unstretched, the right and
    // bottom corners come out 1 / scale − 1 frame pixels too far out (over 2 pixels for a
    // document that fills a portrait frame).
    const auto stretch = [this](int working, int reported) {
        return reported > 1 ? (working - 1) / static_cast<double>(scale) / (reported - 1) : 1.0;
    };
    homography.col(0) *= stretch(targetWidth, getTargetWidth());
    homography.col(1) *= stretch(targetHeight, getTargetHeight());
}

void HybridTracker::scaleHomography(cv::Mat& homography, float factor) {
    KVR_REQUIRE(homography.rows == 3, "homography.rows == 3", "scaleHomography");
    KVR_REQUIRE(homography.cols == 3, "homography.cols == 3", "scaleHomography");
    homography.at<double>(0, 2) *= factor;
    homography.at<double>(1, 2) *= factor;
    homography.at<double>(2, 0) /= factor;
    homography.at<double>(2, 1) /= factor;
}

void HybridTracker::calcFlow(const cv::Mat& next, const std::vector<cv::Point2f>& from, std::vector<cv::Point2f>& to,
                             std::vector<uchar>& status) {
    // Frames of another size than the one the points were measured on cannot be followed by flow.
    if (from.empty() || previousFrame.size() != next.size()) {
        to = from;
        status.assign(from.size(), 0);
        return;
    }
    const auto& p = parametersLK;
    const cv::Size window(p.winWidth, p.winHeight);
    // Pyramids with their derivatives, each built once per frame: the one of `next` is handed on
    // when `next` becomes the previous frame.
    if (previousPyramid.empty()) {
        cv::buildOpticalFlowPyramid(previousFrame, previousPyramid, window, p.maxLevel, true);
        // The key frame's pyramid, when the previous frame is the key frame: built once for both.
        if (keyPyramid.empty() && keyFrame.data == previousFrame.data) keyPyramid = previousPyramid;
    }
    if (framePyramid.empty()) cv::buildOpticalFlowPyramid(next, framePyramid, window, p.maxLevel, true);
    cv::calcOpticalFlowPyrLK(previousPyramid, framePyramid, from, to, status, cv::noArray(), window, p.maxLevel,
                             cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, p.maxCount, p.epsilon),
                             0, flowMinEigThreshold);
}

void HybridTracker::keepAsPreviousFrame(const cv::Mat& frame) {
    // The working frame is made afresh by every `track` call and nothing else writes to it, so
    // holding it is as good as a deep copy.
    previousFrame = frame;
    previousPyramid.swap(framePyramid);
    framePyramid.clear();
}

void HybridTracker::initializeLK(const cv::Mat& frame, const std::vector<cv::KeyPoint>& keypoints,
                                 const cv::Mat& homography) {
    keepAsPreviousFrame(frame);
    const cv::Mat Hinv = homography.inv(cv::DECOMP_LU);
    supportTargetPoints.clear();
    supportFramePoints.clear();
    supportPointResponses.clear();
    if (keypoints.empty()) return;

    std::vector<cv::Point2f> positions, mapped;
    cv::KeyPoint::convert(keypoints, positions);
    cv::perspectiveTransform(positions, mapped, Hinv);
    for (size_t i = 0; i < keypoints.size(); ++i) {
        if (!isFinite(mapped[i])) continue;
        const int x = cvRound(mapped[i].x), y = cvRound(mapped[i].y);
        if (x < margin || x >= targetWidth - margin || y < margin || y >= targetHeight - margin) continue;
        supportTargetPoints.push_back(mapped[i]);
        supportFramePoints.push_back(keypoints[i].pt);
        supportPointResponses.push_back(keypoints[i].response);
    }
    keepStrongestSupport();
    keyFrame = previousFrame;
    keyPyramid = previousPyramid;
    supportKeyPoints = supportFramePoints;
}

void HybridTracker::refineFromKeyFrame(const std::vector<cv::Point2f>& keyPoints, std::vector<cv::Point2f>& carried) {
    // Frame-to-frame flow adds the error of every step to the points' positions, so that the
    // homography drifts until the next feature frame. Measured again from the key frame (where
    // the points were detected), with the carried positions as the starting guess, the error no
    // longer adds up. A point whose two measurements disagree keeps its carried position.
    if (keyPoints.empty() || framePyramid.empty() || keyFrame.empty()) return;
    const auto& p = parametersLK;
    if (keyPyramid.empty())
        cv::buildOpticalFlowPyramid(keyFrame, keyPyramid, cv::Size(p.winWidth, p.winHeight), p.maxLevel, true);
    std::vector<cv::Point2f> refined = carried;
    std::vector<uchar> status;
    cv::calcOpticalFlowPyrLK(keyPyramid, framePyramid, keyPoints, refined, status, cv::noArray(),
                             cv::Size(keyFrameWindow, keyFrameWindow), p.maxLevel,
                             cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, p.maxCount, p.epsilon),
                             cv::OPTFLOW_USE_INITIAL_FLOW, flowMinEigThreshold);
    for (size_t i = 0; i < carried.size(); ++i) {
        const cv::Point2f change = refined[i] - carried[i];
        if (status[i] && change.dot(change) <= keyFrameAgreement * keyFrameAgreement) carried[i] = refined[i];
    }
}

void HybridTracker::keepStrongestSupport() {
    const size_t count = supportPointResponses.size();
    if (count <= static_cast<size_t>(maxSupportPoints)) return;
    // The flow search costs the same for every point; the strongest responses are the points it
    // follows best. Ties go to the earlier keypoint, so that the choice is reproducible.
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [this](size_t a, size_t b) { return supportPointResponses[a] > supportPointResponses[b]; });
    std::vector<uchar> keep(count, 0);
    for (size_t i = 0; i < static_cast<size_t>(maxSupportPoints); ++i) keep[order[i]] = 1;
    keepFlagged(keep, supportTargetPoints, supportFramePoints, supportPointResponses);
}

cv::Mat HybridTracker::trackWithLK(const cv::Mat& frame) {
    std::vector<cv::Point2f> carried;
    std::vector<uchar> status;
    calcFlow(frame, supportFramePoints, carried, status);
    supportFramePoints = carried;
    std::vector<cv::Point2f>* key = supportKeyPoints.size() == status.size() ? &supportKeyPoints : nullptr;
    keepFlagged(status, supportTargetPoints, supportFramePoints, supportPointResponses, key);
    if (!key) supportKeyPoints.clear();
    refineFromKeyFrame(supportKeyPoints, supportFramePoints);
    if (static_cast<int>(supportFramePoints.size()) < minFlowPoints) return {};

    std::vector<uchar> inliers;
    cv::Mat H = cv::findHomography(supportTargetPoints, supportFramePoints, cv::RANSAC, parameters.ransacThreshold,
                                   inliers, parameters.ransacMaxIters, parameters.ransacConfidence);
    if (H.empty() || cv::countNonZero(inliers) < parameters.minInliers) return {};

    keepFlagged(inliers, supportTargetPoints, supportFramePoints, supportPointResponses,
                supportKeyPoints.empty() ? nullptr : &supportKeyPoints);
    // In fast motion the points' neighbourhoods smear and they can slide off together: the
    // estimate stays sane but is some working pixels off, and the target image cannot be aligned
    // on it. On a view where no part of the target was judged hidden, such a frame counts as a
    // failed flow frame: features take it, with the flowed points as support, and keep the frame
    // and its pyramid themselves when they find the document.
    if (!alignToTarget(frame, H) && !partlyHidden) return {};
    keepAsPreviousFrame(frame);
    return H;
}

}  // namespace kavri
