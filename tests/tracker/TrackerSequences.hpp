#pragma once

// Named synthetic sequences over SyntheticDocumentScene and the accuracy figures of a tracker
// run over one of them. Shared by the tracker's tests and its benchmark.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "SyntheticDocumentScene.hpp"
#include "platform/camera/SyntheticDocumentScene.hpp"

namespace kavri::test {

struct SequenceStep {
    DocumentPose pose;
    FrameEffects effects;
};

struct Sequence {
    std::string name;
    std::vector<SequenceStep> steps;  // step 0 shows the document and gives the target
};

/// Gentle hand-held drift around the frame centre.
inline DocumentPose slowPose(int t) {
    DocumentPose pose;
    pose.centerX = 540 + 40 * std::sin(t * 0.05f);
    pose.centerY = 960 + 60 * std::sin(t * 0.04f);
    pose.rollDeg = 4 * std::sin(t * 0.03f);
    pose.width = 800 + 30 * std::sin(t * 0.02f);
    pose.pitchDeg = 5 * std::sin(t * 0.05f);
    return pose;
}

inline Sequence makeSequence(const std::string& name, int frames = 80) {
    Sequence sequence{name, {}};
    for (int t = 0; t < frames; ++t) {
        SequenceStep step{slowPose(t), {}};
        auto& pose = step.pose;
        auto& fx = step.effects;
        const float ramp = std::min(1.0f, t / 30.0f);
        if (name == "fast") {
            pose.centerX = 540 + 150 * std::sin(t * 0.3f);
            pose.centerY = 960 + 200 * std::sin(t * 0.22f);
            pose.rollDeg = 15 * std::sin(t * 0.2f);
            pose.width = 800 + 80 * std::sin(t * 0.25f);
        } else if (name == "tilt") {
            // Pitch up to 35 degrees and back, then yaw up to 35 degrees and back.
            const float phase = t < 40 ? t / 40.0f : (t - 40) / 40.0f;
            const float angle = 35 * std::sin(phase * static_cast<float>(CV_PI));
            pose.pitchDeg = t < 40 ? angle : 0;
            pose.yawDeg = t < 40 ? 0 : angle;
        } else if (name == "noise") {
            fx.noiseSigma = 12;
        } else if (name == "blur") {
            fx.blurSigma = t == 0 ? 1.0 : 3.0;
        } else if (name == "lighting") {
            // An abrupt drop (a shadow) followed by a ramp to over-exposure.
            if (t >= 25 && t < 50) fx.gain = 0.55, fx.offset = 10;
            if (t >= 50) fx.gain = 0.55 + 0.75 * (t - 50) / 30.0, fx.offset = 10;
        } else if (name == "occlusion") {
            // A thumb slides in from the left and covers up to a fifth of the card.
            if (t > 0) fx.occluder = cv::Rect2f(-0.3f + 0.6f * ramp, 0.4f, 0.35f, 0.6f);
        } else if (name == "out_of_frame") {
            pose.centerX = 540 + 330 * ramp;
            pose.centerY = 960 + 250 * ramp;
        } else if (name == "empty") {
            fx.documentVisible = t < 25 || t >= 55;
        }
        sequence.steps.push_back(step);
    }
    return sequence;
}

inline std::vector<std::string> sequenceNames() {
    return {"slow", "fast", "tilt", "noise", "blur", "lighting", "occlusion", "out_of_frame", "empty"};
}

/// Side lengths of the document in frame pixels as the tracking service derives them.
inline cv::Size targetSizeFor(const std::array<cv::Point2f, 4>& c) {
    return {static_cast<int>(cv::norm(c[1] - c[0])), static_cast<int>(cv::norm(c[2] - c[1]))};
}

/// Where the document's corners lie in the homography's target units: the corners of the
/// rectangle of the reported target size, as every user of a tracking result computes them.
inline std::vector<cv::Point2f> targetUnitCorners(cv::Size target) {
    const float scale = 240.0f / static_cast<float>(std::max(target.width, target.height));
    const int tw = static_cast<int>(static_cast<double>(static_cast<float>(target.width) * scale) + 0.5);
    const int th = static_cast<int>(static_cast<double>(static_cast<float>(target.height) * scale) + 0.5);
    const float right = static_cast<float>(static_cast<int>(static_cast<float>(tw) / scale + 0.5) - 1);
    const float bottom = static_cast<float>(static_cast<int>(static_cast<float>(th) / scale + 0.5) - 1);
    return {{0, 0}, {right, 0}, {right, bottom}, {0, bottom}};
}

/// Largest distance between the projected and the true corners.
inline double cornerError(const cv::Mat& H, cv::Size target, const std::array<cv::Point2f, 4>& truth) {
    std::vector<cv::Point2f> projected;
    cv::perspectiveTransform(targetUnitCorners(target), projected, H);
    double worst = 0;
    for (size_t i = 0; i < 4; ++i) worst = std::max(worst, cv::norm(projected[i] - truth[i]));
    return worst;
}

/// What a tracker under evaluation offers: learn a target, then track frame by frame.
struct TrackerUnderTest {
    std::function<bool(const cv::Mat& gray, const std::array<cv::Point2f, 4>& corners, cv::Size target)> setTarget;
    /// Returns whether the frame was tracked; fills H (target units to frame pixels) and the road
    /// (0 features, 1 flow).
    std::function<bool(const cv::Mat& gray, cv::Mat& H, int& mode)> track;
};

struct SequenceReport {
    std::string name;
    int visibleFrames = 0;
    int trackedFrames = 0;
    int trackedWithin5px = 0;
    int emptyFrames = 0;
    int falsePositives = 0;
    int longestLoss = 0;  // most consecutive visible frames not tracked: frames to recover
    int featureFrames = 0;
    int flowFrames = 0;
    std::vector<double> errors;         // per tracked visible frame
    std::vector<cv::Mat> homographies;  // per frame after the first, empty when not tracked

    double trackedShare() const { return visibleFrames ? double(trackedFrames) / visibleFrames : 0; }
    double featureShare() const { return visibleFrames ? double(featureFrames) / visibleFrames : 0; }
    double flowShare() const { return visibleFrames ? double(flowFrames) / visibleFrames : 0; }
    double within5pxShare() const { return visibleFrames ? double(trackedWithin5px) / visibleFrames : 0; }
    double percentile(double q) const {
        if (errors.empty()) return NAN;
        std::vector<double> sorted = errors;
        std::sort(sorted.begin(), sorted.end());
        const size_t index = std::min(sorted.size() - 1, static_cast<size_t>(q * (sorted.size() - 1) + 0.5));
        return sorted[index];
    }
};

/// Renders every frame of a sequence once (so that runs compare on identical input).
inline std::vector<SceneFrame> renderSequence(const SyntheticDocumentScene& scene, const Sequence& sequence) {
    std::vector<SceneFrame> frames;
    frames.reserve(sequence.steps.size());
    for (size_t i = 0; i < sequence.steps.size(); ++i)
        frames.push_back(scene.render(sequence.steps[i].pose, sequence.steps[i].effects, static_cast<int>(i)));
    return frames;
}

/// The named sequence rendered by the camera layer's document scene (a document about 810 pixels
/// wide in 1080 × 1920 grayscale frames). Frame 0, the target, is the document at rest in the
/// slow scene of the same seed (the same document and background), as a step service would
/// have photographed it before tracking starts; frames 1 … are the sequence itself.
inline std::vector<SceneFrame> renderCameraSceneSequence(const std::string& name, int frameCount = 80) {
    using platform::DocumentTrajectory;
    platform::SyntheticDocumentScene::Options options;
    options.seed = 7;
    auto& effects = options.effects;
    if (name == "fast") options.trajectory = DocumentTrajectory::fast();
    if (name == "tilt") options.trajectory = DocumentTrajectory::tilted(35);
    if (name == "noise") effects.noiseSigma = 12;
    if (name == "blur") effects.blurSigma = 2.5, effects.motionBlurFactor = 0.5;
    if (name == "lighting") effects.lightingAmplitude = 0.35, effects.lightingPeriodSeconds = 2;
    if (name == "occlusion") effects.occlusionFraction = 0.3;
    if (name == "out_of_frame") options.trajectory.centreOffset = {0.3, 0.2};
    if (name == "empty") effects.absentFrames = {{25, 55}};

    const cv::Size size(SyntheticDocumentScene::frameWidth, SyntheticDocumentScene::frameHeight);
    const auto mode = platform::SyntheticDocumentScene::ColourMode::grayscale;
    auto convert = [](platform::SyntheticDocumentScene::Frame frame) {
        SceneFrame out;
        out.gray = frame.image;
        out.documentVisible = frame.corners.has_value();
        if (frame.corners) out.corners = *frame.corners;
        return out;
    };
    std::vector<SceneFrame> frames;
    frames.push_back(convert(platform::SyntheticDocumentScene(options.seed).render(0, size, mode)));
    const platform::SyntheticDocumentScene scene(options.seed, options.trajectory, options.effects);
    for (int i = 1; i < frameCount; ++i) frames.push_back(convert(scene.render(static_cast<uint64_t>(i), size, mode)));
    return frames;
}

inline SequenceReport evaluate(const std::string& name, const std::vector<SceneFrame>& frames,
                               TrackerUnderTest& tracker) {
    SequenceReport report;
    report.name = name;
    const cv::Size target = targetSizeFor(frames.front().corners);
    if (!tracker.setTarget(frames.front().gray, frames.front().corners, target)) return report;
    int loss = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        const auto& frame = frames[i];
        cv::Mat H;
        int mode = 0;
        const bool ok = tracker.track(frame.gray, H, mode);
        report.homographies.push_back(ok ? H.clone() : cv::Mat());
        if (!frame.documentVisible) {
            ++report.emptyFrames;
            report.falsePositives += ok ? 1 : 0;
            loss = 0;
            continue;
        }
        ++report.visibleFrames;
        (mode == 0 ? report.featureFrames : report.flowFrames) += 1;
        if (!ok) {
            report.longestLoss = std::max(report.longestLoss, ++loss);
            continue;
        }
        loss = 0;
        ++report.trackedFrames;
        const double error = cornerError(H, target, frame.corners);
        report.errors.push_back(error);
        report.trackedWithin5px += error <= 5 ? 1 : 0;
    }
    return report;
}

}  // namespace kavri::test
