#pragma once

#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <optional>
#include <vector>

#include "tracker/core/Tracker.hpp"

namespace kavri {

/// Document tracker that alternates two roads: AKAZE descriptor matching against a rectified
/// target image (feature road) and pyramidal Lucas–Kanade flow of support points carried from
/// frame to frame (flow road). A sane feature frame seeds the flow road, at most `maxFramesLK`
/// flow frames follow in a row, and a failed flow frame is retried on features on the same frame
/// with the flowed points as support. Every estimate must pass a geometric sanity check.
///
/// All work happens at a reduced working scale at which the target's longer side is
/// `targetSize` pixels; the reported homography is scaled back to the frame given to `track`.
///
/// No locks: one call at a time; a feature frame may use more threads (`featureThreads`).
/// `track` is meaningful only after `setTarget` returned true; before that it returns false.
class HybridTracker : public Tracker {
public:
    struct Results {
        int keypointCount = 0;  // target keypoints found by the first detection
    };

    struct Parameters {
        int targetSize;             // longer side of the target in working pixels
        float matchRatio;           // ratio test: best < matchRatio × second best
        int minInliers;             // inliers of an estimate without support points
        int minInliersWithSupport;  // match inliers needed once support inliers reach minSupportInliers
        int minSupportInliers;
        float supportFraction;  // at most good matches × this many support points per estimate
        float matchWeight;      // scale of match residuals in the support-weighted refinement
        int ransacMaxIters;
        double ransacConfidence;
        double ransacThreshold;  // working pixels
        double minCornerAngle;   // degrees
        double maxCornerAngle;   // degrees
    };

    struct ParametersAKAZE {
        int descriptorType;
        int descriptorSize;
        int descriptorChannels;
        int nOctaves;
        int nOctaveLayers;
        int diffusivity;
        float marginFactor;  // ignored target border, fraction of the shorter side
        int maxDetections;   // detections allowed while adapting the threshold
        int minKeypoints;    // acceptable target keypoint count, inclusive
        int maxKeypoints;
        float startThreshold;
        float thresholdStep;
    };

    struct ParametersLK {
        int maxFramesLK;  // flow frames in a row before a feature frame is forced
        int maxCount;     // flow search iterations
        float epsilon;
        int maxLevel;  // highest pyramid level
        int winWidth;
        int winHeight;
    };

    /// Flow frames need at least this many carried points.
    static constexpr int minFlowPoints = 100;
    /// Support points seeded by a feature frame, the strongest by response; every one of them
    /// costs a flow search per frame, and the weaker ones, carried on, pull a shrinking document's
    /// estimate off (without the cap the zoom sequence's 95th percentile goes from 2.1 to 36 px).
    static constexpr int maxSupportPoints = 150;
    /// Minimum eigenvalue threshold of every flow search.
    static constexpr double flowMinEigThreshold = 0.0001;
    /// Largest distance, in working pixels, between a point's frame-to-frame position and its
    /// position measured from the key frame for the latter to replace the former.
    static constexpr float keyFrameAgreement = 1.5f;
    /// Window side, in working pixels, of that measurement from the key frame. It starts at the
    /// carried position, a pixel or two from where it ends, so a window of a quarter of the flow
    /// search's area finds it as well, at about a quarter of the cost.
    static constexpr int keyFrameWindow = 11;

    /// While the document's pose is known (the last frame was tracked, or the target's for the
    /// first frame), a feature frame detects only around it: the last projected target and where
    /// its corners get to when they keep moving as between the last two frames, widened on every
    /// side by this fraction of its longer side. The scale space is built on the bounding box of
    /// that area alone. Only when nothing sane is found there is the whole frame searched.
    static constexpr double searchMarginFraction = 0.15;
    /// A whole-frame search keeps at most this many keypoints, the strongest: on a cluttered
    /// background the descriptors and the matching of every weak corner would cost more than a
    /// camera interval.
    static constexpr int maxFrameKeypoints = 900;
    /// The threshold of a whole-frame search is the response of the weakest keypoint the last one
    /// kept times this factor, so that a frame a little weaker than the last still fills the budget.
    static constexpr float frameSearchSlack = 0.8f;
    /// While nothing is found, the whole frame is searched on every `lostSearchInterval`-th frame
    /// at most, once the loss has lasted that many frames; the frames between are reported
    /// untracked at once. A frame whose view changed since the last search is searched at once
    /// when the rate allows it, so that a document coming back into a still view is found on its
    /// first frame; a view that stays as it was searched is searched again only every
    /// `stillViewSearchInterval`-th frame.
    static constexpr int lostSearchInterval = 3;
    static constexpr int stillViewSearchInterval = 6;
    /// The view compared while lost: the working frame reduced by this factor, and the mean
    /// absolute grey-level difference from the last searched one from which it has changed.
    static constexpr double lostViewScale = 0.125;
    static constexpr double lostViewChange = 4.0;
    /// Largest move of a target corner, in working pixels, that the alignment of the target image
    /// may make to an estimate.
    static constexpr double maxAlignmentShift = 3.0;
    /// Smallest correlation of target and frame for which the alignment is kept (a clear view of
    /// the document reaches 0.95 and more, one with a hand over 40 % of it about 0.7).
    static constexpr double minAlignmentCorrelation = 0.9;
    /// An alignment on the seen part of a partly hidden document may move a corner this far, in
    /// working pixels, and takes at most this many iterations: the hidden part pulls the
    /// estimate further than the 3 pixels of a clear view.
    static constexpr double maxMaskedAlignmentShift = 6.0;
    static constexpr int maxMaskedAlignmentIterations = 6;
    /// Blur of the light measured on the target before an alignment, as a fraction of the
    /// target's longer side at half the working scale.
    static constexpr double lightingScale = 0.1;
    /// The target is lit only when the brightest part's light is at least this many times the
    /// darkest's.
    static constexpr double minLightSpread = 1.2;
    /// The target image is judged seen or hidden in cells of this grid before the alignment.
    static constexpr int alignmentCellColumns = 8;
    static constexpr int alignmentCellRows = 5;
    /// A cell with less grey-level deviation than this in the target cannot tell and counts as seen.
    static constexpr double minCellDeviation = 4.0;
    /// A textured cell correlating less than this with the frame at the estimate is hidden.
    static constexpr double minCellCorrelation = 0.5;
    /// A cell whose grey-level deviation in the frame falls under this share of the target's is
    /// hidden (the gain of a shadow or an over-exposure keeps well above it).
    static constexpr double minCellContrast = 0.25;
    /// With more than this share of the cells hidden the estimate is kept unaligned.
    static constexpr double maxHiddenCellShare = 0.5;

    /// The detector's two octaves match the full-size target's keypoints down to about 0.85 times
    /// the size at which it was learned. The target is learned a second time, reduced by this
    /// factor, with the same detector; when the full-size keypoints find nothing sane, a feature
    /// frame matches the reduced target's as well, which carries a document that the tracker
    /// follows as it recedes down to about half the learned size.
    static constexpr double smallTargetFactor = 0.65;

    /// Largest target side accepted by setTarget, in multiples of the frame's longer side.
    static constexpr int maxTargetSideFrames = 4;
    /// Largest working scale accepted by setTarget: frames are enlarged at most twice, so the
    /// document's longer side must be at least half of `targetSize` frame pixels.
    static constexpr double maxWorkingScale = 2.0;

    /// A tracker with the settings for phone cameras.
    static std::unique_ptr<HybridTracker> forMobileDevice();

    bool setTarget(cv::InputArray frameFullRes, std::vector<cv::Point2f> corners, int _targetWidth,
                   int _targetHeight) override;
    bool track(cv::InputArray frameFullRes, cv::OutputArray homography) override;

    /// Target size in the units of the returned homography: the homography maps the target
    /// rectangle (0, 0) … (width − 1, height − 1) onto the document's corners in the frame.
    int getTargetWidth() const;
    int getTargetHeight() const;
    /// Road of the last frame: 0 features (AKAZE), 1 flow (LK).
    int getLastMode() const { return lastMode; }

    /// Threads that OpenCV may use for a feature frame's detection and description (AKAZE's
    /// scale space and descriptors, the bulk of its cost). Results do not depend on it. 0, the
    /// default, leaves OpenCV's thread count alone. OpenCV's thread count is process-wide and
    /// changing it while other threads run OpenCV work tears down the thread pool under them, so
    /// a positive value is only for a process where nothing else runs OpenCV meanwhile, as the
    /// benchmark. With it, the tracker sets the count to one on its first frame, raises it for
    /// the detections alone, and gives the caller's back when it is destroyed: flow frames never
    /// touch the thread pool. The detections then also take their memory from
    /// RecyclingMatAllocator (OpenCV's default allocator is process-wide too).
    int featureThreads = 0;

    ~HybridTracker() override;

    Results results{};
    Parameters parameters{};
    ParametersAKAZE parametersAKAZE{};
    ParametersLK parametersLK{};

    /// Whether a projected target has finite corners, turns one way and has every corner angle
    /// within [minCornerAngle, maxCornerAngle]. Public so that the rule can be checked on its own.
    bool isSane(const cv::Mat& homography) const;
    /// Turns a homography between working frames into one for frames scaled by 1 / factor.
    static void scaleHomography(cv::Mat& homography, float factor);
    /// Rescales the target units of a full-resolution homography so that they agree with
    /// getTargetWidth() and getTargetHeight().
    void stretchToReportedTargetSize(cv::Mat& homography) const;
    /// Resizes a frame by `scale` without aliasing; pixel centres map as with cv::resize.
    static void reduceToWorkingScale(const cv::Mat& frameFullRes, float scale, cv::Mat& working);

private:
    HybridTracker() = default;

    /// The working-size target image; `frameToTarget` maps working frame pixels to it. When
    /// `smallTarget` is given, it receives the target reduced by smallTargetFactor.
    cv::Mat rectifyTarget(const cv::Mat& frameFullRes, const cv::Mat& frameToTarget, cv::Mat* smallTarget) const;
    /// Whether corners and target size describe a document the tracker can afford to learn.
    bool isWithinReach(const std::vector<cv::Point2f>& corners, int _targetWidth, int _targetHeight,
                       cv::Size frame) const;
    bool initializeAKAZE(const cv::Mat& target);
    /// Learns the reduced target with the detector that the full-size one settled on.
    void initializeSmallTarget(const cv::Mat& smallTarget);
    /// Sets the threshold of the first whole-frame search from the frame the target is learned on.
    void learnFrameSearchThreshold(const cv::Mat& frameFullRes);
    /// Matches the frame's descriptors against one set of target descriptors (positions
    /// `setPoints`, target working coordinates). A frame keypoint whose match passes the ratio
    /// test and is more distinctive (lower ratio) than its match in an earlier set gets it:
    /// `ratio` and `targetPoint` are per frame keypoint, the ratio infinite while unmatched.
    void matchTargetSet(const cv::Mat& descriptors, const cv::Mat& setDescriptors,
                        const std::vector<cv::Point2f>& setPoints, std::vector<float>& ratio,
                        std::vector<cv::Point2f>& targetPoint) const;
    cv::Ptr<cv::Feature2D> createAKAZEInstance(float threshold) const;
    cv::Mat trackWithAKAZE(const cv::Mat& frame);
    cv::Mat trackWithAKAZE(const cv::Mat& frame, const std::vector<cv::Point2f>& supportTarget,
                           const std::vector<cv::Point2f>& supportFrame, const std::vector<double>& responses,
                           bool propagate);
    cv::Mat trackWithLK(const cv::Mat& frame);
    /// Refines an estimate by aligning the target image onto the frame; false when it is left as
    /// it was (no alignment converged close to it with a good correlation).
    bool alignToTarget(const cv::Mat& frame, cv::Mat& estimate);
    /// The half-scale target image under the light of `input` at the estimate `targetToInput`,
    /// measured outside `hiddenCells` (target cells judged hidden; empty when none is).
    cv::Mat litTarget(const cv::Mat& input, const cv::Matx33d& targetToInput, const cv::Mat& hiddenCells) const;
    /// Fills `inputMask` with the parts of `input` where the target, mapped by `targetToInput`,
    /// is seen (empty when it is seen everywhere) and `hiddenCells` with the target's cells judged
    /// hidden (empty when none is); false when too little of it is seen.
    bool seenTargetParts(const cv::Mat& input, const cv::Matx33d& targetToInput, cv::Mat& inputMask,
                         cv::Mat& hiddenCells) const;
    /// Keypoints and descriptors of the working frame, within `region` when it is not empty.
    void detectFeatures(const cv::Mat& frame, const cv::Rect& region, cv::Mat& descriptors);
    /// Where the document can be in the next frame, from the last sane estimate.
    /// Fills `detectionArea` and `detectionMargin` for it.
    cv::Rect searchRegion(cv::Size frame);
    /// Whether this frame is one that a lost tracker leaves without a search.
    bool skipsWhileLost(const cv::Mat& frame);
    void initializeLK(const cv::Mat& frame, const std::vector<cv::KeyPoint>& keypoints, const cv::Mat& homography);
    void calcFlow(const cv::Mat& next, const std::vector<cv::Point2f>& from, std::vector<cv::Point2f>& to,
                  std::vector<uchar>& status);
    void keepAsPreviousFrame(const cv::Mat& frame);
    /// Measures carried points again from the key frame, starting at their carried positions.
    void refineFromKeyFrame(const std::vector<cv::Point2f>& keyPoints, std::vector<cv::Point2f>& carried);
    void keepStrongestSupport();
    std::vector<cv::Point2f> targetCorners() const;

    float detectorThreshold = -1;
    // OpenCV's thread count before this tracker first set it (featureThreads > 0 only).
    std::optional<int> callerThreadCount;
    float scale = 1;      // working pixels per frame pixel
    int margin = 0;       // ignored target border, working pixels
    int targetWidth = 0;  // working pixels
    int targetHeight = 0;
    int lastMode = 0;           // 0 AKAZE, 1 LK
    int framesInMode = 0;       // consecutive frames on lastMode, the last one included
    bool tracked = false;       // the last frame gave a sane homography
    int framesLost = 0;         // frames in a row without a sane homography
    bool provisional = false;   // the last frame was found by the reduced search after a loss
    bool partlyHidden = false;  // the last alignment found part of the target hidden
    int searchCredit = 0;       // frames' worth of searches a lost tracker may still make
    int framesSinceSearch = 0;  // frames since a lost tracker last searched, this one included
    cv::Mat lostView;           // reduced view of the last frame searched while lost
    cv::Mat lastEstimate;       // working-scale homography of the last sane frame
    cv::Mat previousEstimate;   // that of the frame before it, when that one was sane too
    cv::Rect detectionRegion;   // where the current feature frame detects; empty: everywhere
    // Within detectionRegion, keypoints are kept within detectionMargin of this convex polygon
    // (frame coordinates), and the mask drawn from them.
    std::vector<cv::Point> detectionArea;
    int detectionMargin = 0;
    cv::Mat detectionMask;
    // Detector threshold of the next whole-frame search (at least detectorThreshold).
    float frameSearchThreshold = 0;
    cv::Ptr<cv::Feature2D> detector;
    cv::Ptr<cv::BFMatcher> matcher;
    // The target's keypoint positions (working coordinates) and descriptors, index-aligned.
    std::vector<cv::Point2f> targetPoints;
    std::vector<cv::KeyPoint> frameKeypoints;
    cv::Mat targetDescriptors;
    // The target learned reduced by smallTargetFactor: keypoint positions in the full-size
    // target's working coordinates, and their descriptors (empty when it has too few keypoints).
    std::vector<cv::Point2f> smallTargetPoints;
    cv::Mat smallTargetDescriptors;
    cv::Mat targetHalf;  // the rectified target at half the working scale, for alignments
    // Flow road: the working frame on which the support frame positions were measured, and the
    // support points (target position, frame position, AKAZE response), index-aligned.
    cv::Mat previousFrame;
    std::vector<cv::Point2f> supportTargetPoints;
    std::vector<cv::Point2f> supportFramePoints;
    std::vector<double> supportPointResponses;
    // Flow pyramids (with derivatives) of previousFrame and of the frame being tracked; either
    // is empty until a flow search needs it.
    std::vector<cv::Mat> previousPyramid;
    std::vector<cv::Mat> framePyramid;
    // The last frame that seeded the support points, its flow pyramid (empty until needed), and
    // the support points' positions in it, index-aligned with the support lists (or empty).
    cv::Mat keyFrame;
    std::vector<cv::Mat> keyPyramid;
    std::vector<cv::Point2f> supportKeyPoints;
};

}  // namespace kavri
