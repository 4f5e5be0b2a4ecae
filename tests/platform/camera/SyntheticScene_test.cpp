/*
 * Checks the synthetic frame sources against their own ground truth. Document scenes must render
 * the same pixels for the same seed and frame index, place the document at the corners they
 * report, honour trajectories and effects, keep a card held in a capture screen's hole, and show
 * the back after a turn. A face scene and a media file source are checked briefly. The helpers
 * unwarped and meanDifference compare a rendered card with its printed image, leaving out a 40 px
 * margin where edges blur.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/imgproc.hpp>
#include <string>
#include <utility>

#include "platform/camera/MediaFileSource.hpp"
#include "platform/camera/SyntheticDocumentScene.hpp"
#include "platform/camera/SyntheticFaceScene.hpp"

namespace kavri::platform {
namespace {

// The full portrait frame that ground truth and the hole fractions are scaled to.
const cv::Size kPortrait(1080, 1920);

TEST(SyntheticDocumentScene, IsDeterministicPerSeedAndFrame) {
    SyntheticDocumentScene a(7), b(7), other(8);
    auto first = a.render(12, {360, 640});
    // NORM_INF of 0 means every pixel is equal, while a positive L1 norm shows seed 8 draws
    // something else.
    EXPECT_EQ(cv::norm(first.image, b.render(12, {360, 640}).image, cv::NORM_INF), 0);
    EXPECT_GT(cv::norm(first.image, other.render(12, {360, 640}).image, cv::NORM_L1), 0);
    // Order of rendering does not matter.
    a.render(40, {360, 640});
    // Rendering frame 40 in between leaves frame 12 unchanged, so a render does not depend on what
    // came before it.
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
        // The transform sends the reported corners onto the document's rectangle, so the corners
        // must come in the same order as target.
        cv::Mat back;
        cv::warpPerspective(frame.image, back, cv::getPerspectiveTransform(frame.corners->data(), target),
                            document.size());
        // A 40 px inset on each side skips the blurred edges; only the first channel's mean
        // difference must stay under 25.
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
    // Shifting the centre by 0.45 of the frame pushes the document partly out, so frame 5 still
    // has corners but is not fully in frame.
    trajectory.centreOffset = {0.45, 0};
    SceneEffects effects;
    // Frame 15 lies in the absent span, so it has neither ground truth nor rendered corners.
    effects.absentFrames = {{10, 20}};
    effects.noiseSigma = 6;
    effects.lightingAmplitude = 0.3;
    effects.occlusionFraction = 0.3;
    effects.motionBlurFactor = 1;
    SyntheticDocumentScene scene(5, trajectory, effects);
    EXPECT_FALSE(scene.groundTruth(15, kPortrait));
    EXPECT_FALSE(scene.render(15, {270, 480}).corners);
    // Grayscale mode gives a single-channel image of the requested size even with every effect
    // turned on.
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
        // Adds up how far the first corner moves between consecutive frames over 60 frames; the
        // fast trajectory must cover over three times the slow one, and the slow one must move at
        // all.
        slowTotal += cv::norm((*slow.groundTruth(i + 1, kPortrait))[0] - (*slow.groundTruth(i, kPortrait))[0]);
        fastTotal += cv::norm((*fast.groundTruth(i + 1, kPortrait))[0] - (*fast.groundTruth(i, kPortrait))[0]);
    }
    EXPECT_GT(fastTotal, 3 * slowTotal);
    EXPECT_GT(slowTotal, 0);
}

// The document as the frame shows it, warped back onto the printed card's rectangle (its margin
// left out, where the edges blur).
cv::Mat unwarped(const SyntheticDocumentScene::Frame& frame, cv::Size printed) {
    const cv::Point2f target[4] = {{0, 0},
                                   {static_cast<float>(printed.width), 0},
                                   {static_cast<float>(printed.width), static_cast<float>(printed.height)},
                                   {0, static_cast<float>(printed.height)}};
    cv::Mat flat;
    cv::warpPerspective(frame.image, flat, cv::getPerspectiveTransform(frame.corners->data(), target), printed);
    // printed must be larger than 80 px in each dimension, or the inner rectangle is empty.
    return flat(cv::Rect(40, 40, printed.width - 80, printed.height - 80));
}

double meanDifference(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat difference;
    cv::absdiff(a, b, difference);
    // Only the first channel's mean is returned.
    return cv::mean(difference)[0];
}

// Capture screens' card holes in the frame (fractions), of a tall and of a small screen.
struct HoleCase {
    // Used only to name the test case.
    const char* screen;
    // Position and size of the hole as fractions of the frame's width and height.
    cv::Rect2d hole;
};

class HeldDocument : public ::testing::TestWithParam<HoleCase> {};

TEST_P(HeldDocument, StaysInsideTheHoleItIsHeldInAndFillsMostOfIt) {
    SyntheticDocumentScene::Options options;
    options.seed = 7;
    options.trajectory = DocumentTrajectory::heldInHand();
    options.hole = GetParam().hole;
    options.hasBack = true;
    SyntheticDocumentScene scene(options);
    const auto& h = GetParam().hole;
    // For the 375x812 case this gives x 0.1354*1080 ≈ 146, width 0.7292*1080 ≈ 788, y 0.1513*1920
    // ≈ 290 and height 0.2706*1920 ≈ 520.
    const cv::Rect2d hole(h.x * kPortrait.width, h.y * kPortrait.height, h.width * kPortrait.width,
                          h.height * kPortrait.height);
    // Starting at the hole's width means any narrower document lowers it.
    double narrowest = hole.width;
    // Twenty seconds of a hand's motion, with a turn over in the middle.
    for (uint64_t index = 0; index < 600; ++index) {
        if (index == 300) scene.turnOver();
        // Frames are rendered in order at a small size; the corners checked against the hole come
        // from groundTruth at the full portrait size.
        const auto corners = scene.render(index, {108, 192}).corners;
        const auto inFrame = scene.groundTruth(index, kPortrait);
        ASSERT_TRUE(corners && inFrame);
        for (const auto& corner : *inFrame) {
            ASSERT_TRUE(hole.contains(corner)) << "frame " << index << " corner " << corner;
        }
        // Only frames before the turn count toward the narrowest width.
        if (index < 300) narrowest = std::min(narrowest, double(cv::boundingRect(*inFrame).width));
    }
    // With the 375x812 hole the card must stay wider than about 0.75*788 ≈ 591 px.
    EXPECT_GT(narrowest, 0.75 * hole.width);
}

INSTANTIATE_TEST_SUITE_P(SyntheticDocumentScene, HeldDocument,
                         ::testing::Values(HoleCase{"375x812", {0.1354, 0.1513, 0.7292, 0.2706}},
                                           HoleCase{"320x568", {0.0552, 0.1513, 0.8897, 0.3300}}),
                         [](const ::testing::TestParamInfo<HoleCase>& info) {
                             // Gives test names such as at_375x812.
                             return std::string("at_") + info.param.screen;
                         });

TEST(SyntheticDocumentScene, TurnedOverShowsItsOwnBackThenItsFrontAgain) {
    SyntheticDocumentScene::Options options;
    options.seed = 7;
    options.hasBack = true;
    SyntheticDocumentScene scene(options);
    const cv::Mat front = scene.documentImage();
    const cv::Mat back = scene.backImage();
    ASSERT_EQ(back.size(), front.size());
    const cv::Rect inner(40, 40, front.cols - 80, front.rows - 80);
    // The back must differ from the front on average by more than 25, or the later checks could
    // not tell the sides apart.
    EXPECT_GT(meanDifference(back(inner), front(inner)), 25);

    EXPECT_EQ(scene.render(20, kPortrait).side, SyntheticDocumentScene::Side::front);
    EXPECT_EQ(scene.facingSide(), SyntheticDocumentScene::Side::front);
    scene.turnOver();  // from frame 21 on
    // turned is the first frame after kTurnFrames frames of turning, counted from frame 21.
    const uint64_t turned = 21 + SyntheticDocumentScene::kTurnFrames;
    scene.render(turned - 1, {108, 192});
    // facingSide is empty while the card is mid-turn, after rendering the frame just before
    // turned.
    EXPECT_FALSE(scene.facingSide()) << "still turning";
    const auto shown = scene.render(turned, kPortrait);
    ASSERT_TRUE(shown.corners);
    EXPECT_EQ(shown.side, SyntheticDocumentScene::Side::back);
    EXPECT_EQ(scene.facingSide(), SyntheticDocumentScene::Side::back);
    EXPECT_LT(meanDifference(unwarped(shown, back.size()), back(inner)), 25);
    // Frames from before the turn still show the front.
    EXPECT_LT(meanDifference(unwarped(scene.render(20, kPortrait), front.size()), front(inner)), 25);

    // This turn starts at turned + 1, so the front is whole again kTurnFrames later.
    scene.turnOver();
    const auto again = scene.render(turned + 1 + SyntheticDocumentScene::kTurnFrames, kPortrait);
    EXPECT_EQ(again.side, SyntheticDocumentScene::Side::front);
    EXPECT_LT(meanDifference(unwarped(again, front.size()), front(inner)), 25);

    // A quick flip: the front turning away, the back turning in, then the back whole.
    const uint64_t flip = turned + 2 + SyntheticDocumentScene::kTurnFrames;
    // A turn of two frames: the front still shows at flip, the back turns in at flip + 1, and at
    // flip + 2 the back is whole.
    scene.turnOver(2);
    EXPECT_EQ(scene.render(flip, kPortrait).side, SyntheticDocumentScene::Side::front);
    EXPECT_EQ(scene.render(flip + 1, kPortrait).side, SyntheticDocumentScene::Side::back);
    EXPECT_FALSE(scene.facingSide()) << "still turning";
    const auto flipped = scene.render(flip + 2, kPortrait);
    EXPECT_EQ(scene.facingSide(), SyntheticDocumentScene::Side::back);
    EXPECT_LT(meanDifference(unwarped(flipped, back.size()), back(inner)), 25);
}

// The name line of a card's machine-readable lines ("...SURNAME<<GIVEN<NAMES<<<"): the names it
// gives, '<' read as a space.
std::pair<std::string, std::string> namesIn(std::string line, const std::string& prefix) {
    EXPECT_TRUE(line.starts_with(prefix)) << line;
    // Drops the prefix, then splits at the first "<<": "ABC<<DE<FG<<<" gives surname "ABC" and
    // given names "DE<FG<<<", which the steps below turn into "DE FG".
    line.erase(0, prefix.size());
    const auto split = line.find("<<");
    std::string surname = line.substr(0, split);
    // With no "<<" the whole line is the surname and the given names are empty.
    std::string given = split == std::string::npos ? "" : line.substr(split + 2);
    while (!given.empty() && given.back() == '<') given.pop_back();
    std::replace(given.begin(), given.end(), '<', ' ');
    return {surname, given};
}

TEST(SyntheticDocumentScene, TheMachineReadableLinesNameThePersonTheCardPrints) {
    for (const uint64_t seed : {1u, 2u, 3u, 5u, 7u, 11u, 19u, 42u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        SyntheticDocumentScene::Options options;
        options.seed = seed;
        options.hasBack = true;
        const auto printed = SyntheticDocumentScene(options).printedText();
        const std::pair<std::string, std::string> person{printed.surname, printed.givenNames};
        // The front has two lines and names the person in the first, after the "IDD<<" prefix.
        ASSERT_EQ(printed.frontMachineReadable.size(), 2u);
        EXPECT_EQ(namesIn(printed.frontMachineReadable[0], "IDD<<"), person) << printed.frontMachineReadable[0];
        // The back has three lines and names the person in the third, with no prefix.
        ASSERT_EQ(printed.backMachineReadable.size(), 3u);
        EXPECT_EQ(namesIn(printed.backMachineReadable[2], ""), person) << printed.backMachineReadable[2];
    }
}

TEST(SyntheticDocumentScene, WithoutABackTurningOverChangesNothing) {
    // Without a back, a turn told after frame 0 must leave every later frame pixel-identical to an
    // untouched scene with the same seed, and the front facing.
    SyntheticDocumentScene plain(7), told(7);
    told.render(0, {108, 192});
    told.turnOver();
    for (uint64_t index : {1u, 5u, 40u}) {
        EXPECT_EQ(cv::norm(plain.render(index, {360, 640}).image, told.render(index, {360, 640}).image, cv::NORM_INF),
                  0);
    }
    EXPECT_EQ(told.facingSide(), SyntheticDocumentScene::Side::front);
}

TEST(FrameSources, FaceSceneAndMediaFiles) {
    SyntheticFaceScene face;
    auto image = face.renderFrame(0, {108, 192});
    EXPECT_EQ(image.size(), cv::Size(108, 192));
    const auto box = face.faceRect(0, {108, 192});
    // Only the face box's top-left corner is checked to lie inside the frame.
    EXPECT_TRUE(cv::Rect(0, 0, 108, 192).contains(box.tl()));

    // A file that cannot be decoded gives no frames, not black ones, and says so.
    MediaFileSource missing("/nonexistent/picture.png", MediaFileSource::Kind::image);
    EXPECT_FALSE(missing.isOpen());
    // open returns an error for a file that cannot be decoded, and renderFrame then gives an empty
    // image rather than a black one.
    ASSERT_TRUE(missing.open());
    EXPECT_EQ(missing.open()->message, "the image file /nonexistent/picture.png cannot be decoded");
    EXPECT_TRUE(missing.renderFrame(0, {10, 20}).empty());
    const cv::Mat wide(100, 400, CV_8UC3, cv::Scalar(1, 2, 3));
    // A 400-wide, 100-high image filled into 50x100 comes out at exactly the requested size.
    EXPECT_EQ(MediaFileSource::fill(wide, {50, 100}).size(), cv::Size(50, 100));
}

}  // namespace
}  // namespace kavri::platform
