/*
 * Tests the preview card that shows a taken still, both in its review form with continue and
 * retake controls and in its display-only form. The fixture's helpers take a still from the
 * running capture and show a card for it. expectContinue checks that the continue button's enabled
 * state and its alpha, 1.0 or 0.3, agree. The tests follow the torch across preview, retake and
 * continue, and count segmentation sends on continue. They tie the continue button to posted
 * connection changes rather than to the channel's own state, and check texts, layout, analytics
 * and the hole's shape per document type.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "AnalyticsCapture.hpp"
#include "SegmentationScreens.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/ident_view/segmentation/KavriPreviewCardViewOverlay.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {
namespace {

using SS = SessionState;

class PreviewCardTest : public test::SegmentationScreensTest {
protected:
    // displayOnly selects the form whose controls stay disabled and whose actions leave the
    // service alone.
    std::shared_ptr<KavriPreviewCardViewOverlay> card(bool displayOnly) {
        return std::make_shared<KavriPreviewCardViewOverlay>(segmentation, displayOnly, manualClassification);
    }
    /// A review card showing a fresh still of the running capture.
    std::shared_ptr<KavriPreviewCardViewOverlay> reviewedStill() {
        // Each call takes a new still, so calling it again after a retake reviews a fresh image.
        takeStill();
        auto review = card(false);
        show(*review, segmentation);
        return review;
    }
    static void expectContinue(KavriPreviewCardViewOverlay& overlay, bool enabled) {
        auto button = overlay.bottomView->continueButton;
        EXPECT_EQ(button->isEnabled(), enabled);
        EXPECT_DOUBLE_EQ(button->alpha(), enabled ? 1.0 : 0.3);
    }
};

TEST_F(PreviewCardTest, TorchGoesOffForThePreviewComesBackOnRetakeAndStaysOffAfterContinue) {
    startCapture();
    camera->torch = true;
    auto review = reviewedStill();
    // The card records that the torch was on before it turned the torch off; the retake below
    // turns it back on.
    EXPECT_TRUE(review->flashlightActiveBefore);
    EXPECT_FALSE(camera->torch);

    ASSERT_TRUE(platform::UiTestDriver::tap(review->bottomView->retakeContainerView));
    runUntilIdle();
    EXPECT_TRUE(camera->torch);
    // Retake returns the service to RUNNING, with no kept image and manual capture ended.
    EXPECT_EQ(segmentation->getOwnState(), ServiceState::RUNNING);
    EXPECT_FALSE(segmentation->lastImage());
    EXPECT_FALSE(segmentation->isTakingPictureManually());
    hide(*review);

    review = reviewedStill();
    EXPECT_FALSE(camera->torch);
    ASSERT_TRUE(platform::UiTestDriver::tap(review->bottomView->continueButton));
    runUntilIdle();
    EXPECT_FALSE(camera->torch);
    std::vector<std::string> torchCalls;
    std::copy_if(camera->calls.begin(), camera->calls.end(), std::back_inserter(torchCalls),
                 [](const std::string& call) { return call.rfind("torch", 0) == 0; });
    // In order: off when the first review appears, on at retake, off when the second review
    // appears, and off again at continue, which leaves the torch off.
    EXPECT_EQ(torchCalls, (std::vector<std::string>{"torchOff", "torchOn", "torchOff", "torchOff"}));
}

TEST_F(PreviewCardTest, ContinueSendsTheKeptStillOnceAndWaitsWithItsControlsDisabled) {
    startCapture();
    auto review = reviewedStill();
    EXPECT_TRUE(review->bottomView->continueButton->isEnabled());
    EXPECT_TRUE(review->bottomView->retakeContainerView->isEnabled());
    EXPECT_FALSE(review->isShowingLoading());

    // Continue sends the still once, disables both controls and shows loading, so the later tap is
    // rejected and the count stays at one.
    ASSERT_TRUE(platform::UiTestDriver::tap(review->bottomView->continueButton));
    runUntilIdle();
    EXPECT_EQ(segmentationSends(), 1u);
    EXPECT_FALSE(review->bottomView->continueButton->isEnabled());
    EXPECT_FALSE(review->bottomView->retakeContainerView->isEnabled());
    EXPECT_TRUE(review->isShowingLoading());
    // Disabled controls ignore further taps.
    EXPECT_FALSE(platform::UiTestDriver::tap(review->bottomView->continueButton));
    runUntilIdle();
    EXPECT_EQ(segmentationSends(), 1u);
    EXPECT_EQ(router->noConnectionPopups, 0);
}

// Only posted connection changes move the button: false disables it at alpha 0.3, and true enables
// it even after a continue already sent the still, so a second continue sends it again. The retake
// link stays enabled throughout, and the card never raises a no-connection popup itself.
TEST_F(PreviewCardTest, ContinueButtonFollowsTheConnectionAndTheCardNeverTestsItItself) {
    startCapture();
    auto review = reviewedStill();
    postConnection(false);
    expectContinue(*review, false);
    EXPECT_TRUE(review->bottomView->retakeContainerView->isEnabled());  // the retake link stays
    // The disabled button takes no tap: nothing is sent and no popup is shown.
    EXPECT_FALSE(platform::UiTestDriver::tap(review->bottomView->continueButton));
    runUntilIdle();
    EXPECT_EQ(segmentationSends(), 0u);
    EXPECT_EQ(router->noConnectionPopups, 0);
    EXPECT_FALSE(review->isShowingLoading());

    postConnection(true);
    expectContinue(*review, true);
    ASSERT_TRUE(platform::UiTestDriver::tap(review->bottomView->continueButton));
    runUntilIdle();
    EXPECT_EQ(segmentationSends(), 1u);
    EXPECT_EQ(router->noConnectionPopups, 0);

    // The connection coming back also re-enables the button after a continue, and a second
    // continue sends the still once more.
    postConnection(true);
    expectContinue(*review, true);
    ASSERT_TRUE(platform::UiTestDriver::tap(review->bottomView->continueButton));
    runUntilIdle();
    EXPECT_EQ(segmentationSends(), 2u);
    EXPECT_EQ(router->noConnectionPopups, 0);
}

TEST_F(PreviewCardTest, ContinueLeavesTheConnectionToTheChannel) {
    startCapture();
    auto review = reviewedStill();
    // The channel is down but no change was announced yet: the button is still enabled, and the
    // tap hands the still to the service as always, without a popup of its own.
    sender->connected = false;
    // The channel is down, but no change was posted, so continue still hands the still to the
    // service and shows loading.
    ASSERT_TRUE(platform::UiTestDriver::tap(review->bottomView->continueButton));
    runUntilIdle();
    EXPECT_EQ(segmentationSends(), 1u);
    EXPECT_EQ(router->noConnectionPopups, 0);
    EXPECT_TRUE(review->isShowingLoading());
}

TEST_F(PreviewCardTest, DisplayOnlyCardShowsTheStillUnderTheLoadingAnimationAndNeverActs) {
    startCapture();
    auto still = takeStill();
    test::AnalyticsCapture analytics;
    auto frozen = card(true);
    // Its controls are disabled and loading shows from the start, and the still fills the image
    // view; 1080 by 1920 is the size of the still taken above.
    show(*frozen, nullptr);  // shown for the document-image step, not the segmentation step
    EXPECT_FALSE(frozen->bottomView->continueButton->isEnabled());
    EXPECT_FALSE(frozen->bottomView->retakeContainerView->isEnabled());
    EXPECT_TRUE(frozen->isShowingLoading());
    auto image = frozen->previewImageView.lock();
    ASSERT_TRUE(image && image->image());
    EXPECT_EQ(image->image()->size(), (platform::Size{1080, 1920}));

    // Reached anyway, the actions only record their events; the connection changes nothing.
    camera->calls.clear();
    // sendActions reaches the actions even though the buttons are disabled. They only log their
    // two events: the service stays WAITING_FOR_INPUT with the same still, posted connection
    // changes leave continue disabled, and the camera is not called.
    frozen->bottomView->continueButton->sendActions(platform::touchUpInside);
    frozen->bottomView->retakeContainerView->sendActions(platform::touchUpInside);
    postConnection(false);
    postConnection(true);
    runUntilIdle();
    EXPECT_FALSE(frozen->bottomView->continueButton->isEnabled());
    EXPECT_EQ(segmentationSends(), 0u);
    EXPECT_EQ(segmentation->getOwnState(), ServiceState::WAITING_FOR_INPUT);
    EXPECT_EQ(segmentation->lastImage(), still);
    EXPECT_TRUE(camera->calls.empty());
    EXPECT_EQ(analytics.events(), (std::vector<std::string>{"Manual_OCR_Image_Preview_Continue button",
                                                            "Manual_OCR_Image_Preview_Retake button"}));
}

TEST_F(PreviewCardTest, ReviewShowsTheServerTextsAndTheStillBehindTheMask) {
    KavriTextService::shared().importTexts({{"kavri.platform.documentcapture.v2.preview.message", "All readable?"},
                                            {"kavri.platform.documentcapture.v2.preview.redoButton", "Retake"}});
    startCapture();
    test::AnalyticsCapture analytics;
    auto review = reviewedStill();
    const auto& bottom = *review->bottomView;
    EXPECT_EQ(bottom.messageView->text(), "All readable?");
    EXPECT_EQ(bottom.retakeLableView->text(), "Retake");
    // A text the server lacks shows its key, the same in every state of the button.
    for (auto state :
         {platform::stateNormal, platform::stateHighlighted, platform::stateFocused, platform::stateDisabled}) {
        // The continue title is the underscored key in every control state, since no server text
        // was imported for it.
        EXPECT_EQ(bottom.continueButton->title(state), "kavri_platform_documentcapture_v2_preview_continueButton");
    }
    EXPECT_EQ(bottom.retakeImageUrl(),
              KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_recapture_iamge_animationUrl_button));
    // The continue button has the rounded ends of every primary button.
    EXPECT_GT(bottom.continueButton->layer()->cornerRadius, 0);
    // The radius is derived from the button's laid-out height by the shared style, and it must be
    // positive.
    EXPECT_EQ(bottom.continueButton->layer()->cornerRadius,
              KavriStyle::buttonCornerRadius(bottom.continueButton->frame().height()));
    // The still lies behind everything else and covers the screen.
    auto image = review->previewImageView.lock();
    ASSERT_TRUE(image);
    // Being the first subview, the image draws beneath the card's other views; after layout it
    // fills the card's view and scales with aspect fill.
    EXPECT_EQ(review->view->subviews().front(), image);
    review->view->layoutIfNeeded();
    EXPECT_EQ(image->frame(), review->view->bounds());
    EXPECT_EQ(image->contentMode, platform::ContentMode::scaleAspectFill);
    EXPECT_EQ(analytics.events(), (std::vector<std::string>{"Manual_OCR_Image_Preview screen shown"}));
}

TEST_F(PreviewCardTest, OnlyPaperDocumentsGetASquareHole) {
    struct Case {
        std::optional<DocumentType> chosen;
        bool square;
    };
    const Case cases[] = {
        // Nothing chosen comes first: a choice cannot be taken back.
        {std::nullopt, false},
        {DocumentType::RESIDENCE_PERMIT_PAPER, true},
        {DocumentType::RESIDENCE_PERMIT, false},
        {DocumentType::DRIVERS_LICENSE_PAPER, true},
        {DocumentType::IDCARD, false},
        {DocumentType::IDCARD_PAPER, true},
    };
    // Both the review card and the display-only card are checked for each choice, and choices
    // build up in the order listed. The positive-width assert keeps a zero-size hole from passing
    // as square.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen ? std::string(rawValue(*c.chosen)) : "nothing chosen");
        if (c.chosen) manualClassification->proceed("DE", *c.chosen);
        for (const bool displayOnly : {false, true}) {
            auto preview = card(displayOnly);
            show(*preview, segmentation);
            const auto hole = preview->maskRect();
            ASSERT_GT(hole.width(), 0);
            EXPECT_EQ(hole.height() == hole.width(), c.square);
            hide(*preview);
        }
    }
}

}  // namespace
}  // namespace kavri
