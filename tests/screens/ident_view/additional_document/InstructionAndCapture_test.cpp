/*
 * Tests the instruction and capture overlays of the additional-document flow against the fixture's
 * fake camera, sender, router and services. Before each test, the instruction fixture points the
 * document directory at a temporary folder and starts the instruction service in its instruction
 * state; afterwards it clears the directory setting. Its helper shows a fresh instruction overlay
 * for that service. The instruction tests check, for each document kind, the hole shape, the
 * animation source, the image frame and the message. They also check that continue sends once and
 * slides the screen away, and that without a channel nothing is sent and a popup is counted. The
 * capture tests check the shutter, the fallback texts and the hole shape.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "AdditionalDocumentScreensFixture.hpp"
#include "AnalyticsCapture.hpp"
#include "TempDirectory.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/ident_view/additional_document/KavriCaptureAdditionalDocumentViewOverlay.hpp"
#include "screens/ident_view/additional_document/KavriInstructionAdditionalDocumentViewOverlay.hpp"

namespace kavri {
namespace {

using Asset = AssetAnimationKey;

class AdditionalDocumentInstructionTest : public test::AdditionalDocumentScreensTest {
protected:
    void SetUp() override {
        AdditionalDocumentScreensTest::SetUp();
        // Document-directory files, such as the stored server animation that is read from its
        // file, are kept in this test's temporary folder.
        platform::FileManager::defaultManager().setDocumentDirectory(documents.path());
        instructions->start(SessionState::SHOW_DOCUMENT_INSTRUCTION);
    }
    void TearDown() override {
        // nullopt clears the directory override before the temporary folder goes away with the
        // fixture.
        platform::FileManager::defaultManager().setDocumentDirectory(std::nullopt);
        AdditionalDocumentScreensTest::TearDown();
    }
    /// The instruction screen shown for the instruction step, as the presenter shows it.
    std::shared_ptr<KavriInstructionAdditionalDocumentViewOverlay> shownInstruction() {
        auto screen = std::make_shared<KavriInstructionAdditionalDocumentViewOverlay>(start);
        show(*screen, instructions);
        return screen;
    }
    // An enabled continue button is fully opaque, and a disabled one is dimmed to 0.3 alpha; the
    // enabled flag and the alpha must both match.
    static void expectContinue(const KavriInstructionAdditionalDocumentViewOverlay& screen, bool enabled) {
        EXPECT_EQ(screen.bottomView->continueButton->isEnabled(), enabled);
        EXPECT_DOUBLE_EQ(screen.bottomView->continueButton->alpha(), enabled ? 1.0 : 0.3);
    }
    size_t instructionSends() const {
        // Counts only the instruction sends in the sender's call log; each matching entry adds 1
        // through the bool-to-size_t conversion.
        size_t count = 0;
        for (const auto& call : sender->calls()) count += call == "send SHOW_INSTRUCTION";
        return count;
    }

    test::TempDirectory documents;
};

TEST_F(AdditionalDocumentInstructionTest, EachDocumentKindHasItsHoleDesignAnimationAndMessage) {
    // Only bankDocument and passport get texts, so the other kinds show their fallbacks.
    KavriTextService::shared().importTexts(
        {{"kavri.platform.documentcapture.v2.bankDocument.instruction.message", "Photograph your bank statement"},
         {"kavri.platform.documentcapture.v2.passport.instruction.message", "Photograph your passport"}});
    // A kind only the server knows, with an animation of its own that the server sent.
    KavriAnimationAssets::setAssets({{"animation_residencePermit.json", R"({"v":"5.7.4","layers":[]})"}});
    // The animation registered under the kind's own name must be found again; that result is the
    // source expected for residencePermit.
    const auto stored = KavriAnimationAssets::lottieAsset("animation_residencePermit");
    ASSERT_TRUE(stored);

    // There are two hole designs: the paper kinds use page, while the driving licence and the
    // unknown kinds use card. The image frame is expected to be the design's zoomRect of the mask
    // rectangle.
    const CardDesignInfo page{{349, 481}, {666, 666}, {58, 162}};
    const CardDesignInfo card{{409, 253}, {670, 440}, {70, 120}};
    const auto utilityBill =
        KavriAnimationAssets::asset(Asset::kavri_platform_document_capture_v2_instruction_animationUrl_utility_bill);
    struct Case {
        std::string type;
        bool square;
        CardDesignInfo design;
        std::optional<std::string> animation;
        std::string message;
    };
    // Known kinds without an imported text show the underscore-form key, while an unknown kind
    // without one shows the dotted composed key.
    const Case cases[] = {
        {"utilityBill", true, page, utilityBill, "kavri_platform_documentcapture_v2_utilityBill_instruction_message"},
        {"bankDocument", true, page,
         KavriAnimationAssets::asset(Asset::kavri_platform_document_capture_v2_instruction_animationUrl_bankDocument),
         "Photograph your bank statement"},
        {"driversLicense", false, card,
         KavriAnimationAssets::asset(Asset::kavri_platform_document_capture_v2_instruction_animationUrl_driverLicense),
         "kavri_platform_documentcapture_v2_driversLicense_instruction_message"},
        // Unknown kinds: the card design in a square hole, the bill's animation unless the server
        // sent one under the kind's name, the server text under the composed key.
        {"passport", true, card, utilityBill, "Photograph your passport"},
        {"residencePermit", true, card, stored,
         "kavri.platform.documentcapture.v2.residencePermit.instruction.message"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        openComponent(c.type);
        auto screen = shownInstruction();
        EXPECT_EQ(holeIsSquare(*screen), c.square);
        EXPECT_EQ(screen->instructionAnimationSource(), c.animation);
        ASSERT_TRUE(screen->introImageView && screen->introImageView->superview());
        // Layout runs before the frame is read, so the image frame follows the current mask
        // rectangle.
        screen->view->layoutIfNeeded();
        EXPECT_EQ(screen->introImageView->frame(), c.design.zoomRect(screen->maskRect()));
        // Bundle animations arrive at once; the stored one is read from its file later.
        if (c.animation != stored) {
            EXPECT_TRUE(screen->introImageView->animation());
        }
        EXPECT_EQ(screen->bottomView->messageView->text(), c.message);
        // No start-button text is imported in this fixture, so the title is the underscore-form
        // key.
        EXPECT_EQ(screen->bottomView->continueButton->title(platform::stateNormal),
                  "kavri_platform_documentcapture_v2_instruction_startButton");
        // Hiding between cases lets each kind get a fresh screen after openComponent.
        hide(*screen);
    }
}

TEST_F(AdditionalDocumentInstructionTest, ShowingReadiesTheRearCameraAndContinueSendsOnceThenLeaves) {
    openComponent("utilityBill");
    test::AnalyticsCapture analytics;
    auto screen = shownInstruction();
    advanceSeconds(1);
    // After one second of simulated time the camera must have been switched, unfrozen and turned
    // to the rear camera, in that order.
    EXPECT_EQ(camera->calls, (std::vector<std::string>{"switchMode", "unfreeze", "switchToRearCamera"}));

    // The real tap path must give one SHOW_INSTRUCTION send, leave the service RUNNING and show no
    // popup.
    ASSERT_TRUE(platform::UiTestDriver::tap(screen->bottomView->continueButton));
    EXPECT_EQ(instructionSends(), 1u);
    EXPECT_EQ(instructions->getOwnState(), ServiceState::RUNNING);
    EXPECT_EQ(router->noConnectionPopups, 0);
    advanceSeconds(1);  // slides down and out
    // After the slide the view's top equals its height, so it sits a whole height below where it
    // started.
    EXPECT_EQ(screen->view->frame().minY(), screen->view->frame().height());
    // The list also fixes the order: screen shown, then the button, then the finished event.
    EXPECT_EQ(analytics.events(), (std::vector<std::string>{"Additional_Document_Instruction screen shown",
                                                            "Additional_Document_Instruction_Continue button",
                                                            "Document Instruction finished*"}));
}

TEST_F(AdditionalDocumentInstructionTest, WithoutConnectionNothingIsSentAndTheButtonFollowsTheChannel) {
    openComponent("bankDocument");
    auto screen = shownInstruction();
    // postConnection drives the enabled state both ways through the notification.
    postConnection(false);
    expectContinue(*screen, false);
    postConnection(true);
    expectContinue(*screen, true);

    // The channel went without a notification: the tap says why and sends nothing.
    sender->connected = false;
    // sendActions fires the touch-up handler directly on the button.
    screen->bottomView->continueButton->sendActions(platform::touchUpInside);
    runUntilIdle();
    EXPECT_EQ(instructionSends(), 0u);
    EXPECT_EQ(router->noConnectionPopups, 1);
    // The refusal also disables the button and leaves the view in place until the next connection
    // notification enables it again.
    expectContinue(*screen, false);
    EXPECT_EQ(screen->view->frame().minY(), 0);  // still in place
    postConnection(true);
    expectContinue(*screen, true);

    // Shown for a service that is no instruction service: the same refusal.
    hide(*screen);
    // Shown for the start service instead of the instruction service, the tap is refused the same
    // way, and the popup count reaches 2.
    screen = std::make_shared<KavriInstructionAdditionalDocumentViewOverlay>(start);
    show(*screen, start);
    screen->bottomView->continueButton->sendActions(platform::touchUpInside);
    runUntilIdle();
    EXPECT_EQ(instructionSends(), 0u);
    EXPECT_EQ(router->noConnectionPopups, 2);
    expectContinue(*screen, false);
}

using AdditionalDocumentCaptureTest = test::AdditionalDocumentScreensTest;

// The events list holds two button/finished pairs, so the tap made before any frame is recorded
// like the one after it.
TEST_F(AdditionalDocumentCaptureTest, ATapOnlyKeepsTheNewestFrameForThePreview) {
    openComponent("utilityBill");
    capture->start(SessionState::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE);
    auto screen = std::make_shared<KavriCaptureAdditionalDocumentViewOverlay>(start, capture);
    show(*screen, capture);
    test::AnalyticsCapture analytics;

    // Before the camera delivered a frame the tap changes nothing but is recorded.
    ASSERT_TRUE(platform::UiTestDriver::tap(screen->bottomView->captureButton));
    EXPECT_EQ(capture->getOwnState(), ServiceState::STARTED);
    EXPECT_FALSE(capture->capturedImage());

    // A camera frame is pushed through the data center; ++stills gives each frame its own number.
    dataCenter->pushNewImage(cameraFrame(++stills));
    runUntilIdle();
    ASSERT_TRUE(platform::UiTestDriver::tap(screen->bottomView->captureButton));
    runUntilIdle();
    // With a frame, the tap moves the service to WAITING_FOR_INPUT and keeps a 1080 by 1920 image.
    EXPECT_EQ(capture->getOwnState(), ServiceState::WAITING_FOR_INPUT);
    ASSERT_TRUE(capture->capturedImage());
    EXPECT_EQ(capture->capturedImage()->size(), (platform::Size{1080, 1920}));
    EXPECT_TRUE(sender->sent().empty()) << "nothing goes out before the preview's continue";
    EXPECT_EQ(analytics.events(),
              (std::vector<std::string>{"Additional_Document_Capture button", "Additional Document finished*",
                                        "Additional_Document_Capture button", "Additional Document finished*"}));
}

TEST_F(AdditionalDocumentCaptureTest, MissingServerTextsShowTheirComposedKeys) {
    openComponent("utilityBill");
    capture->start(SessionState::ADDITIONAL_DOCUMENT_IMAGE_CAPTURE);
    auto screen = std::make_shared<KavriCaptureAdditionalDocumentViewOverlay>(start, capture);
    show(*screen, capture);
    // With no texts imported, the message and the hint show their dotted composed keys, and the
    // accessibility label falls back to "Capture".
    EXPECT_EQ(screen->bottomView->messageView->text(), "kavri.platform.documentcapture.v2.utilityBill.capture.message");
    ASSERT_TRUE(screen->bubbleView);
    EXPECT_EQ(screen->bubbleView->message(), "kavri.platform.documentcapture.v2.utilityBill.capture.hint");
    EXPECT_FALSE(screen->bubbleView->isHidden());
    // The hint bubble is visible when the screen is shown and hidden after three seconds.
    advanceSeconds(3);
    EXPECT_TRUE(screen->bubbleView->isHidden());
    EXPECT_EQ(screen->bottomView->captureButton->accessibilityLabel, "Capture");
    EXPECT_EQ(screen->bottomView->captureImageUrl(),
              KavriAnimationAssets::asset(Asset::kavri_platform_capture_iamge_animationUrl_button));
    hide(*screen);

    // After the import, showing the same screen again must pick up the new hint and label, so the
    // texts are read on each show.
    KavriTextService::shared().importTexts({{"kavri.platform.documentcapture.v2.utilityBill.capture.hint", "No glare"},
                                            {"kavri.platform.label.capture", "Take photo"}});
    show(*screen, capture);
    EXPECT_EQ(screen->bubbleView->message(), "No glare");
    EXPECT_EQ(screen->bottomView->captureButton->accessibilityLabel, "Take photo");
}

TEST_F(AdditionalDocumentCaptureTest, OnlyTheDrivingLicenceKeepsTheCardShapedHole) {
    // Each kind is paired with whether its capture hole is square; only the driving licence's is
    // not.
    for (const auto& [type, square] : {std::pair{"driversLicense", false}, std::pair{"utilityBill", true},
                                       std::pair{"bankDocument", true}, std::pair{"passport", true}}) {
        SCOPED_TRACE(type);
        openComponent(type);
        auto screen = std::make_shared<KavriCaptureAdditionalDocumentViewOverlay>(start, capture);
        show(*screen, capture);
        EXPECT_EQ(holeIsSquare(*screen), square);
        hide(*screen);
    }
}

}  // namespace
}  // namespace kavri
