/*
 * Renders the liveness screens for each device profile into picture files and checks where the
 * cards sit. For each profile the fixture first draws a synthetic face picture of that size, then
 * shows, draws and hides, in turn: the instruction screen early in the right turn and late in the
 * left turn, the prepare screen for each side, the composite capture screen and the success
 * screen. An instruction service and a detection service share the fixture's sender and one fake
 * camera. The instruction service is restarted for each profile.
 */
#include <gtest/gtest.h>

#include "EnglishTexts.hpp"
#include "FakeCaptureService.hpp"
#include "LivenessScreensFixture.hpp"
#include "ProfilePicture.hpp"
#include "screens/ident_view/face/liveness/KavriHeadTurnOverlays.hpp"
#include "screens/ident_view/face/liveness/KavriLivenessInstructionViewOverlay.hpp"
#include "services/KavriInstructionsService.hpp"
#include "services/KavriLivenessDetectionService.hpp"

namespace kavri {
namespace {

/// Draws the liveness screens at the three screen profiles into screen-renders/<profile>/ below
/// the test's working folder, over the front camera's face picture, for a person to look at;
/// probes that the cards stay in the safe area and clear of the oval.
class LivenessRendersTest : public test::LivenessScreensTest {
protected:
    void SetUp() override {
        LivenessScreensTest::SetUp();
        // Both text sets are imported after the base setup, which resets the text service.
        test::importEnglishTexts();
        importLivenessTexts();
    }
    void TearDown() override {
        instructions->stop();
        LivenessScreensTest::TearDown();
    }
    void draw(const std::string& name, const platform::DeviceProfile& profile) {
        // Pending layout is applied so the picture shows the final frames.
        window->layoutIfNeeded();
        test::writeGalleryPicture(*window, "screen-renders", name, profile);
    }
    /// The card lies inside the safe area and below the oval.
    void expectCardPlaced(const platform::View& card, const platform::Rect& oval,
                          const platform::DeviceProfile& profile) {
        const auto frame = frameInWindow(card);
        EXPECT_GE(frame.minX(), 0);
        EXPECT_LE(frame.maxX(), profile.size.width);
        // The card must end above the bottom safe-area inset and stay within the screen's width.
        EXPECT_LE(frame.maxY(), profile.size.height - profile.safeAreaInsets.bottom);
        // The card may overlap at most the bottom fifth of the oval. For example, with an oval
        // bottom at 500 and a height of 300, the card's top must be at 440 or lower.
        EXPECT_GE(frame.minY(), oval.maxY() - oval.height() * 0.2) << "card covers the face";
    }

    std::shared_ptr<test::FakeCaptureService> camera = std::make_shared<test::FakeCaptureService>();
    std::shared_ptr<KavriInstructionsService> instructions =
        std::make_shared<KavriInstructionsService>(sender, nullptr, camera);
    std::shared_ptr<KavriLivenessDetectionService> liveness =
        std::make_shared<KavriLivenessDetectionService>(sender, std::make_shared<KavriDataCenter>(), camera);
};

TEST_F(LivenessRendersTest, InstructionPrepareCaptureAndSuccessAtEveryProfile) {
    for (const auto& profile :
         {platform::DeviceProfile::small(), platform::DeviceProfile::medium(), platform::DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        faceCameraWindow(profile);
        // The service is started here and stopped at the end of each profile, so every profile
        // begins from the same state.
        instructions->start(SessionState::SHOW_LIVENESS_INSTRUCTION);
        auto instruction = std::make_shared<KavriLivenessInstructionViewOverlay>();
        show(*instruction, instructions);
        advanceSeconds(0.5);  // early in the right turn
        draw("liveness-instruction-right", profile);
        expectCardPlaced(*instruction->bottomView, instruction->maskRect(), profile);
        // Late in the left turn, with the stop sign.
        instruction->introImageView->setCurrentProgress(0.9);
        instruction->introImageView->play(0.9, 1, platform::LottieLoopMode::loop);
        instruction->introImageView->animationSpeed = 0;
        advanceSeconds(0.1);
        EXPECT_EQ(instruction->bottomView->livenessOrientation(), LivenessOrientation::LEFT);
        EXPECT_FALSE(instruction->bottomView->stopViewContainer->isHidden());
        draw("liveness-instruction-left-stop", profile);
        hide(*instruction);

        for (auto orientation : {LivenessOrientation::LEFT, LivenessOrientation::RIGHT}) {
            const std::string side = orientation == LivenessOrientation::LEFT ? "left" : "right";
            // Each side uses a different frame of the synthetic face scene as the background.
            faceCameraWindow(profile, orientation == LivenessOrientation::LEFT ? 45 : 135);
            auto prepare = std::make_shared<KavriPrepareLivenessFaceMaskViewV2Overlay>(orientation, 3.0);
            show(*prepare, liveness);
            advanceSeconds(1.6);  // with the stop hint
            draw("liveness-prepare-" + side, profile);
            expectCardPlaced(*prepare->bottomView, prepare->maskRect(), profile);
            hide(*prepare);
        }

        faceCameraWindow(profile, 45);
        // The composite overlay gets the detection service both when built and when shown.
        auto capture = std::make_shared<KavriLivenessCompositeOverlay>(liveness, LivenessOrientation::LEFT);
        show(*capture, liveness);
        advanceSeconds(0.3);
        draw("liveness-capture", profile);
        hide(*capture);

        faceCameraWindow(profile);
        // The success screen gets its message directly in the constructor.
        auto success = std::make_shared<KavriLivenessSuccessViewOverlay>("Well done");
        show(*success, liveness);
        advanceSeconds(0.3);
        draw("liveness-success", profile);
        hide(*success);
        instructions->stop();
    }
}

}  // namespace
}  // namespace kavri
