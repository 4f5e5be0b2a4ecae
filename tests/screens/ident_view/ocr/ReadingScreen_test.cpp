/*
 * Tests for the reading (OCR) composite screen on the segmentation screens fixture. Each test
 * builds a KavriOCRCompositeOverlay over a reading service, with a tracker factory that returns
 * the fixture's listening tracker. The segmentation capture setting picks display-only mode
 * (preview card and close) or tracking mode (card, text, torch, close). Showing the screen
 * rebuilds its children and, in tracking mode, subscribes to the tracker; hiding unsubscribes. The
 * tests cover the children per mode, card shape per document type, texts for a second document,
 * the loading indicator following tracker deliveries, release while a delivery is queued, and
 * pictures per profile.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "ListeningTracker.hpp"
#include "PictureProbes.hpp"
#include "ProfilePicture.hpp"
#include "ReadingStep.hpp"
#include "SegmentationScreens.hpp"
#include "platform/ui/AnimationView.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/ident_view/KavriFlashlightOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriAbortOverlay.hpp"
#include "screens/ident_view/ocr/KavriOCRCompositeOverlay.hpp"
#include "screens/ident_view/segmentation/KavriPreviewCardViewOverlay.hpp"
#include "screens/ident_view/tracking/KavriStateObserverTrackingCardOverlay.hpp"
#include "services/KavriOCRService.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {
namespace {

using SS = SessionState;

class ReadingScreenTest : public test::SegmentationScreensTest {
protected:
    // The factory captures the shared tracker by value, so every call hands back the same tracker
    // and its listener count can be checked.
    std::shared_ptr<KavriOCRCompositeOverlay> screen(SS side = SS::FRONT_OCR) {
        return std::make_shared<KavriOCRCompositeOverlay>(ocr, manualClassification, side, "Title", "Message",
                                                          [tracker = tracker] { return tracker; });
    }
    /// The reading screen in the tracking mode (the tracker follows the document).
    void trackingMode() { segmentation->setShouldOCRSelectByUser(false); }
    // Names each child in order. An unexpected type becomes "?" so the comparison fails visibly.
    static std::vector<std::string> childKinds(const KavriOCRCompositeOverlay& reading) {
        std::vector<std::string> kinds;
        for (const auto& child : reading.children()) {
            if (std::dynamic_pointer_cast<KavriPreviewCardViewOverlay>(child))
                kinds.push_back("preview");
            else if (std::dynamic_pointer_cast<KavriStateObserverTrackingCardOverlay>(child))
                kinds.push_back("card");
            else if (std::dynamic_pointer_cast<KavriTitleMessageBottomViewOverlay>(child))
                kinds.push_back("text");
            else if (std::dynamic_pointer_cast<KavriFlashlightOverlay>(child))
                kinds.push_back("torch");
            else if (std::dynamic_pointer_cast<KavriAbortOverlay>(child))
                kinds.push_back("close");
            else
                kinds.push_back("?");
        }
        return kinds;
    }
    /// Animations shown in the screen's root view.
    static size_t loadingIndicators(const KavriOCRCompositeOverlay& reading) {
        // Counts every visible animation under the root, including the torch's and the card's, so
        // callers subtract a baseline.
        return platform::UiTestDriver::findAll(*reading.view,
                                               [](const platform::View& view) {
                                                   return dynamic_cast<const platform::AnimationView*>(&view) &&
                                                          platform::UiTestDriver::isVisible(view);
                                               })
            .size();
    }

    std::shared_ptr<test::ListeningTracker> tracker = std::make_shared<test::ListeningTracker>();
    // Built once per fixture. ASecondDocumentGetsItsOwnTexts replaces it per case so reading
    // results do not carry over.
    std::shared_ptr<KavriOCRService> ocr = std::make_shared<KavriOCRService>(
        sender, segmentation, classification, camera, std::make_shared<test::IdleTracker>());
};

TEST_F(ReadingScreenTest, EachShowingPicksItsModeFromTheCaptureSetting) {
    auto reading = screen();
    // The user took the picture: the still on the preview card, the close button, nothing else.
    segmentation->setShouldOCRSelectByUser(true);
    show(*reading, ocr);
    EXPECT_EQ(childKinds(*reading), (std::vector<std::string>{"preview", "close"}));
    // Display-only mode does not subscribe to the tracker.
    EXPECT_EQ(tracker->listenerCount(), 0u);
    hide(*reading);

    // The same screen shown again in the tracking mode rebuilds its children.
    trackingMode();
    show(*reading, ocr);
    EXPECT_EQ(childKinds(*reading), (std::vector<std::string>{"card", "text", "torch", "close"}));
    // Tracking mode registers exactly one listener, and hiding removes it.
    EXPECT_EQ(tracker->listenerCount(), 1u);
    auto firstTorch = reading->children()[2];
    hide(*reading);
    EXPECT_EQ(tracker->listenerCount(), 0u);
    show(*reading, ocr);
    // Index 2 is the torch in the order card, text, torch, close.
    EXPECT_NE(reading->children()[2], firstTorch);  // a new torch for every showing
    // The first child is the very object held in trackingFrameOverlay.
    EXPECT_EQ(reading->children()[0], reading->trackingFrameOverlay);
}

TEST_F(ReadingScreenTest, OnlyPaperDocumentsSquareTheCardInTheTrackingMode) {
    struct Case {
        std::optional<DocumentType> chosen;
        bool square;
    };
    // Only the three paper document types give a square hole; nullopt means no manual choice is
    // made.
    const Case cases[] = {{DocumentType::DRIVERS_LICENSE_PAPER, true},
                          {DocumentType::RESIDENCE_PERMIT_PAPER, true},
                          {DocumentType::IDCARD_PAPER, true},
                          {DocumentType::PASSPORT, false},
                          {DocumentType::IDCARD, false},
                          {DocumentType::DRIVERS_LICENSE, false},
                          {DocumentType::RESIDENCE_PERMIT, false},
                          {DocumentType::UNKNOWN, false},
                          {std::nullopt, false}};
    trackingMode();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen ? std::string(rawValue(*c.chosen)) : "no choice");
        if (c.chosen) manualClassification->proceed("DE", *c.chosen);
        auto reading = screen();
        show(*reading, ocr);
        auto card = reading->trackingFrameOverlay->cardView();
        ASSERT_TRUE(card);
        const auto hole = card->maskRect();
        // Width and height within half a point count as square.
        EXPECT_EQ(std::abs(hole.width() - hole.height()) < 0.5, c.square) << hole.width() << "x" << hole.height();
        hide(*reading);
    }
}

TEST_F(ReadingScreenTest, ASecondDocumentGetsItsOwnTexts) {
    KavriTextService::shared().importTexts({
        {"kavri.platform.ocr2.v4.instruction.frontside.title", "Second document: front"},
        {"kavri.platform.ocr2.v4.instruction.frontside.message", "Hold the front of the second document"},
        {"kavri.platform.ocr2.v4.instruction.backside.title", "Second document: back"},
        {"kavri.platform.ocr2.v4.instruction.backside.message", "Hold the back of the second document"},
    });
    struct Case {
        SS side;
        std::optional<int> documentNumber;  // none: no reading result yet
        std::string title;
        std::string message;
    };
    // Only document number 1 switches to the second-document texts. None, 0 and 2 keep the "Title"
    // and "Message" passed to the constructor.
    const Case cases[] = {
        {SS::FRONT_OCR, std::nullopt, "Title", "Message"},
        {SS::FRONT_OCR, 0, "Title", "Message"},
        {SS::FRONT_OCR, 2, "Title", "Message"},
        {SS::FRONT_OCR, 1, "Second document: front", "Hold the front of the second document"},
        {SS::BACK_OCR, 1, "Second document: back", "Hold the back of the second document"},
    };
    trackingMode();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.side)) + " " + std::to_string(c.documentNumber.value_or(-1)));
        // A fresh service per case, stopped at the end of the case, so an earlier readDocument
        // result cannot leak in.
        ocr = std::make_shared<KavriOCRService>(sender, segmentation, classification, camera,
                                                std::make_shared<test::IdleTracker>());
        if (c.documentNumber) test::readDocument(*ocr, *c.documentNumber);
        auto reading = screen(c.side);
        show(*reading, ocr);
        auto bottom = reading->ocrUserInstructionsOverlay->bottomView;
        ASSERT_TRUE(bottom);
        EXPECT_EQ(bottom->title(), c.title);
        EXPECT_EQ(bottom->message(), c.message);
        hide(*reading);
        ocr->stop();
    }
}

TEST_F(ReadingScreenTest, LoadingFollowsTheTrackerUntilTheScreenGoes) {
    trackingMode();
    auto reading = screen();
    show(*reading, ocr);
    EXPECT_FALSE(reading->isShowingLoading());
    // Baseline taken right after showing, before any delivery.
    const size_t otherAnimations = loadingIndicators(*reading);  // the torch's and the card's own
    struct Step {
        bool held;
        bool loading;
    };
    // Three held frames keep one indicator, false clears it, true brings it back, and two falses
    // keep it off.
    for (const Step step : {Step{true, true}, Step{true, true}, Step{true, true}, Step{false, false}, Step{true, true},
                            Step{false, false}, Step{false, false}}) {
        tracker->deliver(step.held);
        runUntilIdle();
        EXPECT_EQ(reading->isShowingLoading(), step.loading);
        // Several held frames in a row keep one indicator.
        EXPECT_EQ(loadingIndicators(*reading) - otherAnimations, step.loading ? 1u : 0u);
    }
    // A result queued as the screen goes, and any later one, change nothing.
    tracker->deliver(true);
    hide(*reading);
    EXPECT_EQ(tracker->listenerCount(), 0u);
    tracker->deliver(true);
    runUntilIdle();
    EXPECT_FALSE(reading->isShowingLoading());
}

TEST_F(ReadingScreenTest, ResultsOnTheirWayWhenTheScreenIsReleasedReachNothing) {
    trackingMode();
    auto reading = screen();
    show(*reading, ocr);
    std::weak_ptr<KavriOCRCompositeOverlay> weak = reading;
    // The delivery waits on the main queue while the screen is removed, cleaned up and released
    // below.
    tracker->deliver(true);  // queued on the main queue
    reading->view->removeFromSuperview();
    reading->cleanup();
    reading.reset();
    // Nothing pending holds a strong reference. Draining the queue afterwards then delivers to a
    // screen that no longer exists.
    EXPECT_TRUE(weak.expired());  // the tracker's relay does not keep the screen
    runUntilIdle();
}

/// Writes capture-renders/<profile>/reading-*.png below the working folder (the build folder)
/// for a person to look at, and checks in each picture what that person looks for: in the
/// tracking mode the camera in the card's hole, the bottom card's texts, the close cross and
/// the torch, and the loading animation while the document is held; in the display-only mode
/// the still in the hole under the loading animation, with the preview's buttons greyed out.
TEST_F(ReadingScreenTest, RendersBothModesAtEveryProfile) {
    KavriTextService::shared().importTexts(
        {{"kavri.platform.ocr.v4.instruction.frontside.title", "Front side"},
         {"kavri.platform.ocr.v4.instruction.frontside.message", "Hold the front of your document in the frame."},
         {"kavri.platform.documentcapture.v2.preview.message", "Is everything readable and free of glare?"},
         {"kavri.platform.documentcapture.v2.preview.continueButton", "Continue"},
         {"kavri.platform.documentcapture.v2.preview.redoButton", "Take again"}});
    const auto& texts = KavriTextService::shared();
    // cameraWindow sets up the window for each profile, then the three modes are shown in turn.
    for (const auto& profile :
         {platform::DeviceProfile::small(), platform::DeviceProfile::medium(), platform::DeviceProfile::tall()}) {
        SCOPED_TRACE(profile.name);
        cameraWindow(profile);
        struct Mode {
            const char* name;
            bool selectByUser;
            bool held;
        };
        for (const Mode mode : {Mode{"reading-tracking", false, false}, Mode{"reading-tracking-held", false, true},
                                Mode{"reading-display-only", true, false}}) {
            SCOPED_TRACE(mode.name);
            segmentation->setShouldOCRSelectByUser(mode.selectByUser);
            // Display-only mode needs a captured still before the screen is shown.
            if (mode.selectByUser) {
                startCapture();
                takeStill();
            }
            auto reading = std::make_shared<KavriOCRCompositeOverlay>(
                ocr, manualClassification, SS::FRONT_OCR,
                texts.text(KavriTextService::Keys::kavri_platform_ocr_v4_instruction_frontside_title),
                texts.text(KavriTextService::Keys::kavri_platform_ocr_v4_instruction_frontside_message),
                [tracker = tracker] { return tracker; });
            show(*reading, ocr);
            // Advances one second so the animations settle before the picture is taken.
            advanceSeconds(1);  // loads come to rest
            if (mode.held) {
                tracker->deliver(true);
                runUntilIdle();
            }
            window->layoutIfNeeded();
            test::writeGalleryPicture(*window, "capture-renders", mode.name, profile);
            const auto picture = test::pictureOf(*window);

            ASSERT_TRUE(test::closeCrossOf(*reading));
            test::expectSeenInSafeArea(*window, *test::closeCrossOf(*reading), profile);
            // The loading animation is the screen's own while it tracks, the preview card's in the
            // display-only mode.
            const auto& loading = mode.selectByUser ? reading->previewCardViewOverlay->loadingAnimationView()
                                                    : reading->loadingAnimationView();
            if (!mode.selectByUser) {
                EXPECT_TRUE(test::showsTheCameraInTheHole(*reading, *reading->trackingFrameOverlay->maskView.lock()));
                test::expectTextSeen(*window, "Front side", profile);
                test::expectTextSeen(*window, "Hold the front of your document in the frame.", profile);
                test::expectSeenInSafeArea(*window, *reading->ocrUserInstructionsOverlay->bottomView, profile);
                ASSERT_TRUE(test::torchButtonOf(*reading));
                test::expectSeenInSafeArea(*window, *test::torchButtonOf(*reading), profile);
                // While tracking, the loading animation is visible exactly when a held frame was
                // delivered.
                EXPECT_EQ(loading && platform::UiTestDriver::isVisible(*loading), mode.held);
            } else {
                // The still fills the hole instead of the camera.
                auto& preview = *reading->previewCardViewOverlay;
                EXPECT_FALSE(test::showsTheCameraInTheHole(*reading, *preview.maskView.lock()));
                test::expectTextsSeen(*window, {"Is everything readable and free of glare?", "Continue", "Take again"},
                                      profile);
                // The preview's continue button must be drawn in the disabled button colour.
                test::expectButtonSeen(*window, *picture, *preview.bottomView->continueButton,
                                       KavriStyle::color(KavriStyle::Color::Button_Disabled), profile);
                ASSERT_TRUE(loading);
            }
            if (loading && platform::UiTestDriver::isVisible(*loading)) {
                test::expectSeenInSafeArea(*window, *loading, profile);
                // A share above 0.005 of the loading frame's pixels must lie near the primary
                // colour.
                EXPECT_GT(test::shareOfColour(*picture, test::frameOn(*window, *loading),
                                              KavriStyle::color(KavriStyle::Color::Primary), 0.15),
                          0.005)
                    << "the loading animation is drawn";
            }
            // Per-mode teardown: remove, clean up, stop segmentation and drain the queue, so the
            // next mode starts fresh.
            reading->view->removeFromSuperview();
            reading->cleanup();
            segmentation->stop();
            runUntilIdle();
        }
    }
    // Puts the main screen back on the tall profile for later tests.
    platform::Screen::main().setProfile(platform::DeviceProfile::tall());
}

}  // namespace
}  // namespace kavri
