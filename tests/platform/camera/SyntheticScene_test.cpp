#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "platform/camera/MediaFileSource.hpp"
#include "platform/camera/SyntheticDocumentScene.hpp"
#include "platform/camera/SyntheticFaceScene.hpp"

namespace kavri::platform {
namespace {

const cv::Size kPortrait(1080, 1920);

TEST(SyntheticDocumentScene, IsDeterministicPerSeedAndFrame) {
    SyntheticDocumentScene a(7), b(7), other(8);
    auto first = a.render(12, {360, 640});
    EXPECT_EQ(cv::norm(first.image, b.render(12, {360, 640}).image, cv::NORM_INF), 0);
    EXPECT_GT(cv::norm(first.image, other.render(12, {360, 640}).image, cv::NORM_L1), 0);
    // Order of rendering does not matter.
    a.render(40, {360, 640});
    EXPECT_EQ(cv::norm(first.image, a.render(12, {360, 640}).image, cv::NORM_INF), 0);
}

TEST(SyntheticDocumentScene, GroundTruthCornersLocateTheRenderedDocument) {
    SyntheticDocumentScene scene(3, DocumentTrajectory::tilted(35));
    const cv::Mat document = scene.documentImage();
    for (uint64_t index : {0u, 25u, 90u}) {
        auto frame = scene.render(index, kPortrait);
        ASSERT_TRUE(frame.corners);
        EXPECT_TRUE(frame.fullyInFrame);
        // Warping the frame back through the corners gives the printed document.
        const cv::Point2f target[4] = {{0, 0},
                                       {static_cast<float>(document.cols), 0},
                                       {static_cast<float>(document.cols), static_cast<float>(document.rows)},
                                       {0, static_cast<float>(document.rows)}};
        cv::Mat back;
        cv::warpPerspective(frame.image, back, cv::getPerspectiveTransform(frame.corners->data(), target),
                            document.size());
        cv::Mat inner = back(cv::Rect(40, 40, document.cols - 80, document.rows - 80));
        cv::Mat expected = document(cv::Rect(40, 40, document.cols - 80, document.rows - 80));
        cv::Mat difference;
        cv::absdiff(inner, expected, difference);
        EXPECT_LT(cv::mean(difference)[0], 25) << "frame " << index;
        // Corner order: top-left, top-right, bottom-right, bottom-left.
        const auto& c = *frame.corners;
        EXPECT_LT(c[0].x, c[1].x);
        EXPECT_LT(c[1].y, c[2].y);
        EXPECT_GT(c[2].x, c[3].x);
    }
}

TEST(SyntheticDocumentScene, EffectsAbsenceOutOfFrameAndGrayscale) {
    DocumentTrajectory trajectory;
    trajectory.centreOffset = {0.45, 0};
    SceneEffects effects;
    effects.absentFrames = {{10, 20}};
    effects.noiseSigma = 6;
    effects.lightingAmplitude = 0.3;
    effects.occlusionFraction = 0.3;
    effects.motionBlurFactor = 1;
    SyntheticDocumentScene scene(5, trajectory, effects);
    EXPECT_FALSE(scene.groundTruth(15, kPortrait));
    EXPECT_FALSE(scene.render(15, {270, 480}).corners);
    auto frame = scene.render(5, {270, 480}, SyntheticDocumentScene::ColourMode::grayscale);
    ASSERT_TRUE(frame.corners);
    EXPECT_FALSE(frame.fullyInFrame);
    EXPECT_EQ(frame.image.type(), CV_8UC1);
    EXPECT_EQ(frame.image.size(), cv::Size(270, 480));
}

TEST(SyntheticDocumentScene, FastMotionMovesFurtherPerFrameThanSlow) {
    SyntheticDocumentScene slow(2, DocumentTrajectory::slow());
    SyntheticDocumentScene fast(2, DocumentTrajectory::fast());
    double slowTotal = 0, fastTotal = 0;
    for (uint64_t i = 0; i < 60; ++i) {
        slowTotal += cv::norm((*slow.groundTruth(i + 1, kPortrait))[0] - (*slow.groundTruth(i, kPortrait))[0]);
        fastTotal += cv::norm((*fast.groundTruth(i + 1, kPortrait))[0] - (*fast.groundTruth(i, kPortrait))[0]);
    }
    EXPECT_GT(fastTotal, 3 * slowTotal);
    EXPECT_GT(slowTotal, 0);
}

TEST(FrameSources, FaceSceneAndMediaFiles) {
    SyntheticFaceScene face;
    auto image = face.renderFrame(0, {108, 192});
    EXPECT_EQ(image.size(), cv::Size(108, 192));
    const auto box = face.faceRect(0, {108, 192});
    EXPECT_TRUE(cv::Rect(0, 0, 108, 192).contains(box.tl()));

    // A file that cannot be decoded gives no frames, not black ones, and says so.
    MediaFileSource missing("/nonexistent/picture.png", MediaFileSource::Kind::image);
    EXPECT_FALSE(missing.isOpen());
    ASSERT_TRUE(missing.open());
    EXPECT_EQ(missing.open()->message, "the image file /nonexistent/picture.png cannot be decoded");
    EXPECT_TRUE(missing.renderFrame(0, {10, 20}).empty());
    const cv::Mat wide(100, 400, CV_8UC3, cv::Scalar(1, 2, 3));
    EXPECT_EQ(MediaFileSource::fill(wide, {50, 100}).size(), cv::Size(50, 100));
}

}  // namespace
}  // namespace kavri::platform
