/*
 * Tests the liveness instruction screen, whose display-link callback reads the head animation's
 * progress and drives the bottom card. The card's message, arrow side and stop mode follow the
 * progress. Loaded animations are not parsed again on each frame, and stored server animations are
 * fetched once. The stop sign grows in, one display link runs per showing, and the Start button
 * sends the instruction request only when connected. The fixture starts a
 * `KavriInstructionsService` in `SHOW_LIVENESS_INSTRUCTION` for every test and counts the request
 * strings recorded by the fixture's sender.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

#include "BundleAnimations.hpp"
#include "FakeCaptureService.hpp"
#include "LivenessScreensFixture.hpp"
#include "TempDirectory.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/ui/LottieAnimation.hpp"
#include "platform/ui/Renderer.hpp"
#include "screens/ident_view/face/liveness/KavriLivenessInstructionViewOverlay.hpp"
#include "services/KavriInstructionsService.hpp"
#include "theme/extension/LottieAnimationCache.hpp"

namespace kavri {
namespace {

using StopSignalMode = KavriLivenessMessageBottomView::StopSignalMode;

/// The instruction screen, counting the display-link callbacks it receives.
class CountingInstructionOverlay : public KavriLivenessInstructionViewOverlay {
public:
    // Counts each callback and then runs the screen's own one, so the screen behaves unchanged.
    void animationJSONCallback() override {
        ++callbacks;
        KavriLivenessInstructionViewOverlay::animationJSONCallback();
    }
    int callbacks = 0;
};

/// An empty animation of `frames` frames.
std::shared_ptr<platform::LottieAnimation> blankAnimation(int frames) {
    // Builds a minimal Lottie document: 60 fps, in point 0, out point `frames`, 100 by 100, no
    // layers. The second argument names it by its frame count, so animations of different lengths
    // get different names.
    return platform::LottieAnimation::fromData(
        R"({"v":"5.5.2","fr":60,"ip":0,"op":)" + std::to_string(frames) + R"(,"w":100,"h":100,"layers":[]})",
        "blank-" + std::to_string(frames));
}

class LivenessInstructionTest : public test::LivenessScreensTest {
protected:
    // Texts are imported after the base setup, because that setup resets the text service.
    void SetUp() override {
        LivenessScreensTest::SetUp();
        importLivenessTexts();
        instructions->start(SessionState::SHOW_LIVENESS_INSTRUCTION);
    }
    void TearDown() override {
        // The service is stopped before the base teardown drains pending work.
        instructions->stop();
        LivenessScreensTest::TearDown();
    }
    size_t instructionRequests() const {
        size_t count = 0;
        // Only calls that exactly match the request string are counted.
        for (const auto& call : sender->calls()) count += call == "send SHOW_INSTRUCTION";
        return count;
    }

    std::shared_ptr<test::FakeCaptureService> camera = std::make_shared<test::FakeCaptureService>();
    // The service uses the fixture's recording sender and the fake camera; its middle argument is
    // null.
    std::shared_ptr<KavriInstructionsService> instructions =
        std::make_shared<KavriInstructionsService>(sender, nullptr, camera);
};

TEST_F(LivenessInstructionTest, TheCardFollowsTheHeadAnimationsProgress) {
    struct Case {
        double percent;
        const char* message;
        LivenessOrientation orientation;
        StopSignalMode stop;
    };
    // The rows pin the thresholds. Up to 30% inclusive: right turn, no stop. Above 30 to 50: right
    // turn with stop. Above 50: left turn, no stop. Above 80: left turn with stop. At 0 the card
    // goes back to the right turn.
    const Case cases[] = {
        {29.9, "Slowly turn your head to the right", LivenessOrientation::RIGHT, StopSignalMode::HIDE},
        {30.0, "Slowly turn your head to the right", LivenessOrientation::RIGHT, StopSignalMode::HIDE},
        {30.1, "Slowly turn your head to the right", LivenessOrientation::RIGHT, StopSignalMode::SHOW},
        {50.0, "Slowly turn your head to the right", LivenessOrientation::RIGHT, StopSignalMode::SHOW},
        {50.1, "Slowly turn your head to the left", LivenessOrientation::LEFT, StopSignalMode::HIDE},
        {80.1, "Slowly turn your head to the left", LivenessOrientation::LEFT, StopSignalMode::SHOW},
        {100, "Slowly turn your head to the left", LivenessOrientation::LEFT, StopSignalMode::SHOW},
        {0, "Slowly turn your head to the right", LivenessOrientation::RIGHT, StopSignalMode::HIDE},
    };
    auto screen = std::make_shared<KavriLivenessInstructionViewOverlay>();
    show(*screen, instructions);
    auto head = screen->introImageView;
    // Frames 0 to 1000 map percent p to frame 10p; for example, 30.1% is frame 301, the first
    // frame that shows the stop.
    head->setAnimation(blankAnimation(1001));  // frames 0 ... 1000: a tenth of a percent each
    head->animationSpeed = 0;                  // holds the frame it starts at
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        // The head plays from `percent / 100` to the end; with speed 0 it stays on the start
        // frame.
        head->play(c.percent / 100, 1, platform::LottieLoopMode::loop);
        // A thirtieth of a second gives the 60 Hz display link at least one callback to update the
        // card.
        advanceSeconds(1.0 / 30);
        auto card = screen->bottomView;
        EXPECT_EQ(card->messageView->text(), c.message);
        EXPECT_EQ(card->livenessOrientation(), c.orientation);
        // The arrow's transform `a` is -1 when mirrored for LEFT and 1 otherwise.
        EXPECT_EQ(card->arrowAnimationView->transform().a, c.orientation == LivenessOrientation::LEFT ? -1 : 1);
        EXPECT_EQ(card->stopViewContainer->isHidden(), c.stop == StopSignalMode::HIDE);
    }

    // An animation whose first frame is its last one gives no progress, and a view without an
    // animation gives 0.
    platform::AnimationView single;
    single.setAnimation(blankAnimation(1));
    // One frame gives a zero-length range, so `progressPercent` returns an empty result; a view
    // without an animation returns 0.
    EXPECT_FALSE(KavriLivenessInstructionViewOverlay::progressPercent(single));
    EXPECT_EQ(KavriLivenessInstructionViewOverlay::progressPercent(platform::AnimationView{}), 0.0);
}

TEST_F(LivenessInstructionTest, TheCardsAssignmentsAtEveryFrameParseNoAnimationAgain) {
    auto screen = std::make_shared<KavriLivenessInstructionViewOverlay>();
    show(*screen, instructions);
    advanceSeconds(0.1);  // the first frames load the arrow and the stop sign
    auto card = screen->bottomView;
    ASSERT_TRUE(card->stopAnimationView->animation());
    // The parse count is taken only after the arrow and stop sign have been loaded, so later
    // parses would come from per-frame assignments.
    const size_t parses = platform::LottieAnimation::parseCount();
    // A whole turn of the head (3.7 s): every row of the card, frame after frame.
    std::set<std::pair<LivenessOrientation, StopSignalMode>> rows;
    // 240 frames at 60 Hz are 4 s, enough for the 3.7 s turn. The set collects distinct (side,
    // stop mode) pairs, and 4 means both sides were seen in both modes.
    for (int frame = 0; frame < 240; ++frame) {
        advanceSeconds(1.0 / 60);
        rows.insert({card->livenessOrientation(), card->stopSignalMode()});
    }
    EXPECT_EQ(rows.size(), 4u);
    EXPECT_EQ(platform::LottieAnimation::parseCount(), parses);
}

TEST_F(LivenessInstructionTest, ServerAnimationsNotYetCachedAreFetchedAndParsedOnceWhateverTheFrames) {
    // The temporary folder serves as the document directory, so stored animation files go there
    // and are removed with it.
    test::TempDirectory documents;
    platform::FileManager::defaultManager().setDocumentDirectory(documents.path());
    // These asset entries map the stop sign and right-arrow keys to bundled documents, acting as
    // the server animations.
    KavriAnimationAssets::setAssets({
        {"animation_liveness_stop_sign.json", test::bundleAnimationDocument("stop_sign")},
        {"kavri_platform_liveness_animationUrl_arrowRight", test::bundleAnimationDocument("right_arrow")},
    });
    // Clearing the cache forces both animations to be fetched.
    LottieAnimationCache::shared().clearCache();
    auto screen = std::make_shared<KavriLivenessInstructionViewOverlay>();
    show(*screen, instructions);  // the head, from the bundle, plays at once
    const size_t parses = platform::LottieAnimation::parseCount();
    // Ten frames before the stored files have been read.
    for (int frame = 0; frame < 10; ++frame) screen->animationJSONCallback();
    runUntilIdle();
    auto card = screen->bottomView;
    EXPECT_TRUE(card->arrowAnimationView->isAnimationPlaying());
    EXPECT_TRUE(card->stopAnimationView->animation());
    // Ten callbacks still lead to one parse of each file, not one per frame.
    EXPECT_EQ(platform::LottieAnimation::parseCount() - parses, 2u);  // one fetch of each file
    hide(*screen);
    // Resets the document directory so later tests do not use the removed folder.
    platform::FileManager::defaultManager().setDocumentDirectory(std::nullopt);
}

TEST_F(LivenessInstructionTest, TheStopSignGrowsToItsFullPictureWhileTheModeStaysTheSame) {
    auto screen = std::make_shared<KavriLivenessInstructionViewOverlay>();
    show(*screen, instructions);
    auto head = screen->introImageView;
    head->setAnimation(blankAnimation(1001));
    head->animationSpeed = 0;
    // 0.4 is 40%, inside the right turn's stop range (above 30 to 50).
    head->play(0.4, 1, platform::LottieLoopMode::loop);  // the right turn's stop part, frame after frame
    advanceSeconds(1.0 / 60);
    auto card = screen->bottomView;
    ASSERT_EQ(card->stopSignalMode(), StopSignalMode::SHOW);
    // A point of the octagon above the bar across the sign's middle (a 34-point view).
    const auto signPixel = [&] { return platform::Renderer::render(*card->stopAnimationView, 1)->pixel(17, 8); };
    // The stop sign starts from nothing: its first frame shows no sign.
    EXPECT_LT(signPixel().alpha, 0.1);
    // After one more second the sample point is almost opaque and mostly red, so the sign has
    // grown to full size.
    advanceSeconds(1);
    const auto sign = signPixel();
    EXPECT_GT(sign.alpha, 0.9);
    EXPECT_GT(sign.red, 0.7);
    EXPECT_LT(sign.green, 0.2);
}

TEST_F(LivenessInstructionTest, OneDisplayLinkRunsWhileShownAndNoneAfterCleanUp) {
    auto screen = std::make_shared<CountingInstructionOverlay>();
    show(*screen, instructions);
    advanceSeconds(1);
    // A 60 Hz link gives about 60 callbacks per second; the tolerance is one callback.
    EXPECT_NEAR(screen->callbacks, 60, 1);

    hide(*screen);
    // The counter is reset after hiding, so any callback afterwards would mean the link was not
    // stopped.
    screen->callbacks = 0;
    advanceSeconds(1);
    EXPECT_EQ(screen->callbacks, 0);

    show(*screen, instructions);
    show(*screen, instructions);  // shown again without a clean-up in between
    advanceSeconds(1);
    // Showing twice without hiding still gives about 60 callbacks, not 120: only one link runs.
    EXPECT_NEAR(screen->callbacks, 60, 1);
}

TEST_F(LivenessInstructionTest, TheButtonSendsTheInstructionRequestOnceWhenConnected) {
    auto screen = std::make_shared<KavriLivenessInstructionViewOverlay>();
    show(*screen, instructions);
    auto button = screen->bottomView->actionButton;
    EXPECT_EQ(button->title(platform::stateNormal), "Start");
    EXPECT_EQ(instructionRequests(), 0u);  // showing prepares the camera and sends nothing

    button->sendActions(platform::touchUpInside);
    runUntilIdle();
    // After one tap, exactly one request is sent, the service runs, and the button is disabled and
    // dimmed to 0.3 without any popup.
    EXPECT_EQ(instructionRequests(), 1u);
    EXPECT_EQ(instructions->getOwnState(), ServiceState::RUNNING);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_DOUBLE_EQ(button->alpha(), 0.3);
    EXPECT_EQ(router->noConnectionPopups, 0);
}

TEST_F(LivenessInstructionTest, WithoutConnectionTheButtonAsksForItAndWaitsForIt) {
    struct Case {
        const char* name;
        bool connected;
        bool instructionService;
    };
    // Two ways to lack a usable connection: the sender is disconnected, or the screen is shown
    // with no service although the sender is connected.
    for (const auto& c : {Case{"disconnected", false, true}, Case{"another service", true, false}}) {
        SCOPED_TRACE(c.name);
        router->noConnectionPopups = 0;
        sender->connected = c.connected;
        auto screen = std::make_shared<KavriLivenessInstructionViewOverlay>();
        // The cast gives both branches of the conditional the same type.
        show(*screen, c.instructionService ? std::shared_ptr<KavriServiceBase>(instructions) : nullptr);
        auto button = screen->bottomView->actionButton;
        button->sendActions(platform::touchUpInside);
        runUntilIdle();
        EXPECT_EQ(instructionRequests(), 0u);
        EXPECT_EQ(router->noConnectionPopups, 1);
        EXPECT_FALSE(button->isEnabled());
        EXPECT_DOUBLE_EQ(button->alpha(), 0.3);

        // Connection notices toggle the button: true enables it at full alpha, and false disables
        // it again.
        postConnection(true);
        EXPECT_TRUE(button->isEnabled());
        EXPECT_DOUBLE_EQ(button->alpha(), 1.0);
        postConnection(false);
        EXPECT_FALSE(button->isEnabled());
        // Each case shows its own screen, so it is hidden before the next case.
        hide(*screen);
    }
}

}  // namespace
}  // namespace kavri
