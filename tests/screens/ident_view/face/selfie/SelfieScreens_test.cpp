/*
 * Checks how the selfie screens behave against the fixture's face-comparison and instructions
 * services. It covers which children each composite picks, when a screen observes the service, how
 * the preview's buttons and loading follow service states, and when a screen asks the presenter to
 * remove it. The helpers drive the service: takePicture leaves a picture awaiting the user's keep
 * or redo, moveService sets a session and an own state and drains the queue, and shownPreview
 * shows a preview over that picture. Removals are read from presenter->removed and observation
 * from isObserving, so most tests assert both after each state move.
 */
#include "SelfieScreens.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/UiTestDriver.hpp"
#include "screens/ident_view/face/selfie/KavriFaceComparisonCompositeOverlay.hpp"
#include "screens/ident_view/face/selfie/KavriFaceMaskOverlay.hpp"
#include "screens/ident_view/face/selfie/KavriFrontalFaceComparisonCompositeOverlay.hpp"
#include "screens/ident_view/face/selfie/KavriNewStageFaceComparisonInstructionsOverlay.hpp"
#include "screens/ident_view/face/selfie/KavriSelfieInstructionCompositeOverlayView.hpp"
#include "screens/ident_view/face/selfie/KavriSelfieInstructionManualOverlayView.hpp"
#include "screens/ident_view/face/selfie/KavriSelfiePreviewManualOverlayView.hpp"
#include "screens/ident_view/face/selfie/KavriSelfieSuccessCompositeOverlayView.hpp"
#include "screens/ident_view/face/selfie/KavriSelfieSuccessManualOverlayView.hpp"
#include "screens/ident_view/face/selfie/KavriSelfieTakePictureManualOverlayView.hpp"

namespace kavri {
namespace {

using SS = SessionState;
using VS = ServiceState;
using platform::UiTestDriver;

class SelfieScreensTest : public test::SelfieScreensTest {
protected:
    /// The user takes a picture on the capture screen; the service keeps it for review.
    void takePicture() {
        startFrontal();
        faceComparison->takePicture();
        deliverFrame();
        // WAITING_FOR_INPUT is the state in which a taken picture waits for the user's keep or
        // redo; the preview tests start from here.
        ASSERT_EQ(faceComparison->getOwnState(), VS::WAITING_FOR_INPUT);
    }
    std::shared_ptr<KavriSelfiePreviewManualOverlayView> shownPreview(bool isShowLoading = false) {
        auto preview = registered(std::make_shared<KavriSelfiePreviewManualOverlayView>(faceComparison, isShowLoading));
        show(*preview, faceComparison);
        return preview;
    }
    static bool buttonsEnabled(const KavriSelfiePreviewManualOverlayView& preview) {
        // Both preview buttons must switch together. A mismatch fails the test even where the
        // caller only uses the returned state of the first.
        const bool first = preview.bottomActionsView->firstButton->isEnabled();
        EXPECT_EQ(first, preview.bottomActionsView->secondButton->isEnabled());
        return first;
    }
    void moveService(SS session, VS state) {
        // Session before own state, since the screens react to the own-state change and read the
        // session then. The same state means different things per session: STARTED disables the
        // preview under FACE_COMPARISON but closes it under FACE_FRONTAL_IMAGE_VERIFICATION.
        faceComparison->setSessionState(session);
        faceComparison->changeOwnStateTo(state);
        // Observer reactions arrive through the main queue, so it is drained before the caller
        // asserts.
        runUntilIdle();
    }
};

TEST_F(SelfieScreensTest, CompositesChooseTheirChildrenByTheSelfieFlagAtEveryShowing) {
    struct Case {
        const char* composite;
        std::function<std::shared_ptr<KavriCompositeOverlay>()> make;
        std::vector<std::string> userTakes;
        std::vector<std::string> automatic;
    };
    // Each row names the child classes the composite must hold, in order, for the user-taken road
    // and for the automatic one.
    const std::vector<Case> cases{
        {"instruction",
         [] { return std::make_shared<KavriSelfieInstructionCompositeOverlayView>(); },
         {"KavriSelfieInstructionManualOverlayView"},
         {"KavriNewStageFaceComparisonInstructionsOverlay"}},
        {"frontal",
         [this] { return std::make_shared<KavriFrontalFaceComparisonCompositeOverlay>(faceComparison); },
         {"KavriSelfieTakePictureManualOverlayView", "KavriAbortOverlay"},
         {"KavriFaceMaskOverlay", "KavriAbortOverlay"}},
        {"success",
         [this] { return std::make_shared<KavriSelfieSuccessCompositeOverlayView>(faceComparison); },
         {"KavriSelfieSuccessManualOverlayView"},
         {"KavriFaceMaskOverlay"}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.composite);
        auto composite = item.make();
        // The server switches the road between two showings of the same composite.
        for (bool userTakes : {true, false, true}) {
            setSelectByUser(userTakes);
            show(*composite, instructions);
            EXPECT_EQ(childClasses(*composite), userTakes ? item.userTakes : item.automatic);
            // The root view holds exactly one subview per child, so the children of an earlier
            // showing are not left behind when the road changes.
            EXPECT_EQ(composite->view->subviews().size(), composite->children().size());
            hide(*composite);
        }
    }
}

TEST_F(SelfieScreensTest, CaptureScreenFollowsTheServiceOnlyFromItsTapAndClosesOnThePictureUnderReview) {
    startFrontal();
    auto screen = registered(std::make_shared<KavriSelfieTakePictureManualOverlayView>(faceComparison));
    show(*screen, faceComparison);
    // Showing alone does not observe; the capture screen starts observing only when its own button
    // is tapped.
    EXPECT_FALSE(isObserving(screen->serviceObserver));
    // A picture under review that this showing's button did not ask for leaves it alone.
    moveService(SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::WAITING_FOR_INPUT);
    moveService(SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::STARTED);
    EXPECT_TRUE(presenter->removed.empty());

    // The first tap asks the service for a picture and starts the observation.
    ASSERT_TRUE(UiTestDriver::tap(screen->captureButton));
    ASSERT_TRUE(UiTestDriver::tap(screen->captureButton));  // ignored by the service while it waits
    EXPECT_TRUE(isObserving(screen->serviceObserver));
    // Two taps still leave a single observer on the service.
    EXPECT_EQ(faceComparison->observers().size(), 1u) << "registered once however often tapped";
    EXPECT_TRUE(presenter->removed.empty());
    // The delivered frame brings the service to a picture awaiting the user, which this showing
    // asked for. So the screen asks to be removed, and its clean-up stops the observation.
    deliverFrame();
    ASSERT_EQ(presenter->removed.size(), 1u);
    EXPECT_EQ(presenter->removed[0], screen);
    EXPECT_FALSE(isObserving(screen->serviceObserver)) << "the clean-up ends the observation";
    EXPECT_TRUE(faceComparison->lastImage());
}

TEST_F(SelfieScreensTest, CaptureButtonLabelIsTheServerTextOrCapture) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> texts;
        std::string label;
    };
    // With an empty table the label falls back to "Capture"; with the key set, the server's
    // "Shoot" is used. The text service is reset each round, so one case's texts never reach the
    // other.
    for (const auto& item :
         std::vector<Case>{{{}, "Capture"}, {{{"kavri.platform.label.capture", "Shoot"}}, "Shoot"}}) {
        KavriTextService::shared().reset();
        nlohmann::json table = nlohmann::json::object();
        for (const auto& [key, value] : item.texts) table[key] = value;
        KavriTextService::shared().importTexts(table);
        auto shared = std::make_shared<KavriSelfieTakePictureManualOverlayView>(faceComparison);
        show(*shared, faceComparison);
        // The label is read as the accessibility label of an element marked as a button.
        EXPECT_TRUE(shared->captureButton->isAccessibilityElement);
        EXPECT_TRUE(shared->captureButton->accessibilityTraits & platform::traitButton);
        EXPECT_EQ(shared->captureButton->accessibilityLabel, item.label);
        hide(*shared);
    }
}

TEST_F(SelfieScreensTest, PreviewAfterKeepFollowsTheVerdict) {
    // enabled means keep and redo usable again, disabled means dimmed but still shown, closed
    // means removed with its observation ended.
    enum class Effect { enabled, disabled, closed };
    struct Case {
        SS session;
        VS state;
        Effect effect;
    };
    const std::vector<Case> cases{
        {SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::WAITING_FOR_INPUT, Effect::enabled},
        {SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::STOPPED, Effect::disabled},
        {SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::RESPONSE_RECEIVED, Effect::disabled},
        {SS::FACE_COMPARISON, VS::STARTED, Effect::disabled},
        {SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::STARTED, Effect::closed},  // picture rejected
        {SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::SUCCESS, Effect::closed},
        {SS::FACE_COMPARISON, VS::SUCCESS, Effect::closed},
        {SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::FAILURE, Effect::closed},
        {SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::RUNNING, Effect::closed},
        {SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::INITIAL, Effect::closed},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(std::string(rawValue(item.session)) + " " + std::string(rawValue(item.state)));
        presenter->removed.clear();
        takePicture();
        auto preview = shownPreview();
        // Right after takePicture the preview shows with both buttons enabled.
        ASSERT_TRUE(buttonsEnabled(*preview));
        // The second button is keep: it sends the picture for verification, shows loading and
        // disables both buttons.
        ASSERT_TRUE(UiTestDriver::tap(preview->bottomActionsView->secondButton));
        runUntilIdle();
        EXPECT_TRUE(preview->isShowingLoading());
        EXPECT_FALSE(buttonsEnabled(*preview));
        EXPECT_EQ(sender->calls().back(), "send FRONTAL_IMAGE_VERIFICATION");
        // From the opposite look, so that the effect shows.
        moveService(SS::FACE_FRONTAL_IMAGE_VERIFICATION,
                    item.effect == Effect::enabled ? VS::STOPPED : VS::WAITING_FOR_INPUT);
        // Example: for the enabled case STOPPED has just disabled the buttons, so only the verdict
        // can enable them. For every other case WAITING_FOR_INPUT has enabled them, so a disable
        // or close afterwards is the verdict's doing.
        ASSERT_EQ(buttonsEnabled(*preview), item.effect != Effect::enabled);

        moveService(item.session, item.state);
        // A closing preview is removed once and has stopped observing. The others stay and are
        // hidden by hand, ending their showing before the next case.
        if (item.effect == Effect::closed) {
            ASSERT_EQ(presenter->removed.size(), 1u);
            EXPECT_FALSE(isObserving(preview->serviceObserver));
        } else {
            EXPECT_TRUE(presenter->removed.empty());
            EXPECT_EQ(buttonsEnabled(*preview), item.effect == Effect::enabled);
            hide(*preview);
        }
        // Reset and a drained queue, so the next case takes a new picture from a fresh service.
        faceComparison->reset();
        runUntilIdle();
    }
}

TEST_F(SelfieScreensTest, PreviewWithoutKeepIgnoresTheServiceAndMayStartBusy) {
    takePicture();
    // Shown with loading on, the preview starts busy with both buttons disabled and never
    // observes, so even SUCCESS neither enables nor closes it.
    auto busy = shownPreview(true);
    EXPECT_TRUE(busy->isShowingLoading());
    EXPECT_FALSE(buttonsEnabled(*busy));
    moveService(SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::STARTED);
    moveService(SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::SUCCESS);
    EXPECT_TRUE(presenter->removed.empty());
    EXPECT_FALSE(buttonsEnabled(*busy));
    EXPECT_FALSE(isObserving(busy->serviceObserver));
}

TEST_F(SelfieScreensTest, PreviewShowsThePictureMirroredAndRedoDropsItAndCloses) {
    takePicture();
    auto preview = shownPreview();
    // Only image views that hold an image are counted, leaving out the image-less views of the
    // mask and card; the kept picture must be the only one.
    auto pictures = UiTestDriver::findAll(*preview->view, [](const platform::View& view) {
        auto image = dynamic_cast<const platform::ImageView*>(&view);
        return image && image->image();
    });
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0]->transform(), platform::AffineTransform::mirrored());
    // The first subview is drawn first, so the picture lies behind the mask and the card.
    EXPECT_EQ(preview->view->subviews().front(), pictures[0]) << "behind the mask and the card";
    EXPECT_DOUBLE_EQ(pictures[0]->frame().height(), window->bounds().height());

    // The first button is redo: it removes the preview, puts the service back to STARTED for a new
    // capture, drops the picture and sends nothing.
    ASSERT_TRUE(UiTestDriver::tap(preview->bottomActionsView->firstButton));
    runUntilIdle();
    EXPECT_EQ(presenter->removed.size(), 1u);
    EXPECT_EQ(faceComparison->getOwnState(), VS::STARTED);
    EXPECT_FALSE(faceComparison->lastImage());
    EXPECT_EQ(callsOf("send FRONTAL_IMAGE_VERIFICATION"), 0u);
}

TEST_F(SelfieScreensTest, InstructionOkSendsWhenConnectedElseWaitsForTheConnection) {
    instructions->start(SS::SHOW_FACE_COMPARISON_INSTRUCTION);
    auto screen = std::make_shared<KavriSelfieInstructionManualOverlayView>();
    // The manual instruction is nested in a plain composite, as the instruction composite holds
    // it.
    auto nested = std::make_shared<KavriCompositeOverlay>(std::vector<std::shared_ptr<KavriOverlayView>>{screen});
    show(*nested, instructions);
    advanceSeconds(0.4);  // slid in: its button takes taps from now on
    EXPECT_EQ(screen->buttonStart->visibleText(), "kavri_platform_selfie_manual_instruction_okButton");

    // A connection-lost notification disables the start button.
    postConnection(false);
    EXPECT_FALSE(screen->buttonStart->isEnabled());
    sender->connected = true;  // the tap before the notification: still dimmed by the last one
    postConnection(true);
    // The enabled button shows at full alpha; disabled, it shows at 0.3, as checked below.
    EXPECT_TRUE(screen->buttonStart->isEnabled());
    EXPECT_DOUBLE_EQ(screen->buttonStart->alpha(), 1.0);

    sender->connected = false;
    // With the sender disconnected, a tap raises the no-connection popup, dims the button and
    // sends nothing.
    ASSERT_TRUE(UiTestDriver::tap(screen->buttonStart));
    EXPECT_EQ(router->noConnectionPopups, 1);
    EXPECT_FALSE(screen->buttonStart->isEnabled());
    EXPECT_DOUBLE_EQ(screen->buttonStart->alpha(), 0.3);
    EXPECT_EQ(callsOf("send SHOW_INSTRUCTION"), 0u);

    // Once connected again, a tap sends the instruction step exactly once; after a second the
    // service runs and the screen has slid away.
    postConnection(true);
    ASSERT_TRUE(UiTestDriver::tap(screen->buttonStart));
    advanceSeconds(1);
    EXPECT_EQ(callsOf("send SHOW_INSTRUCTION"), 1u);
    EXPECT_EQ(instructions->getOwnState(), VS::RUNNING);
    EXPECT_FALSE(screen->view->superview()) << "slid away";
}

TEST_F(SelfieScreensTest, InstructionShownAgainReplacesItsAnimationInTheOval) {
    auto screen = std::make_shared<KavriSelfieInstructionManualOverlayView>();
    show(*screen, instructions);
    // The first face animation view is kept to check that the second showing replaces it.
    auto first = screen->faceImageView;
    ASSERT_TRUE(first && first->superview());
    const auto oval = screen->selfieFaceMaskView.lock()->maskRect();
    const auto frame = first->convertRect(first->bounds(), screen->view.get());
    EXPECT_NEAR(frame.minY(), oval.minY(), 0.01);
    // The animation exceeds the oval by fixed ratios, 110/839 in width and 220/1023 in height. It
    // is top-aligned and horizontally centred, so all extra height hangs below. Example: a 279.67
    // by 341 oval gives about 316.33 by 414.33, the face size the vendor instruction test expects.
    EXPECT_NEAR(frame.width(), oval.width() * (1 + 110.0 / 839), 0.01);
    EXPECT_NEAR(frame.height(), oval.height() * (1 + 220.0 / 1023), 0.01);
    EXPECT_NEAR(frame.midX(), oval.midX(), 0.01);

    // Showing again builds a new animation view and takes the old one out, so two never overlap in
    // the oval.
    show(*screen, instructions);
    EXPECT_NE(screen->faceImageView, first);
    EXPECT_FALSE(first->superview());
}

TEST_F(SelfieScreensTest, FrontalCompositeLeavesOnThePictureUnderReviewOrTheVerdictOnly) {
    struct Case {
        VS state;
        bool removes;
    };
    // Both roads share the same frontal composite and the same leave rule: only a picture awaiting
    // the user, or SUCCESS, removes it.
    for (bool userTakes : {true, false}) {
        for (const auto& item : std::vector<Case>{{VS::STOPPED, false},
                                                  {VS::RESPONSE_RECEIVED, false},
                                                  {VS::FAILURE, false},
                                                  {VS::WAITING_FOR_INPUT, true},
                                                  {VS::SUCCESS, true}}) {
            SCOPED_TRACE(std::string(userTakes ? "user takes " : "automatic ") + std::string(rawValue(item.state)));
            setSelectByUser(userTakes);
            presenter->removed.clear();
            startFrontal();
            auto composite = registered(std::make_shared<KavriFrontalFaceComparisonCompositeOverlay>(faceComparison));
            show(*composite, faceComparison);
            // The shown child's view is kept to check that it leaves the view tree with the
            // composite.
            auto shownChild = composite->children().front()->view;
            EXPECT_TRUE(isObserving(composite->serviceObserver));
            moveService(SS::FACE_FRONTAL_IMAGE_VERIFICATION, item.state);
            EXPECT_EQ(presenter->removed.size(), item.removes ? 1u : 0u);
            EXPECT_EQ(!shownChild->superview(), item.removes);
            // Composites that stay are hidden by hand; either way the observation must be over
            // afterwards.
            if (!item.removes) hide(*composite);
            EXPECT_FALSE(isObserving(composite->serviceObserver));
            faceComparison->reset();
            runUntilIdle();
        }
    }
}

TEST_F(SelfieScreensTest, FaceMaskSlidesUpOnItsFirstShowingAndSweepsOnlyWhenScanning) {
    // The first showing of a scanning mask is animated, its card sweeps with the given text and
    // the oval image is set.
    auto mask = std::make_shared<KavriFaceMaskOverlay>("KAVRI_User_Oval", "Look here", false, true);
    show(*mask, faceComparison);
    EXPECT_TRUE(mask->isAnimated);
    EXPECT_TRUE(mask->instructionsView.lock()->isScanning());
    EXPECT_EQ(mask->instructionsView.lock()->centerText->visibleText(), "Look here");
    EXPECT_TRUE(mask->imageView.lock()->image());
    hide(*mask);

    // The second showing of the same overlay stays in place: its root view is not moved down.
    auto root = mask->createView(window->bounds());
    window->addSubview(root);
    // onShow is called directly on a hand-built root, so the frame read is the one onShow leaves.
    mask->onShow(faceComparison);
    EXPECT_DOUBLE_EQ(root->frame().minY(), 0);

    // A separate overlay built as the success mask has no animation and no sweep, and its card is
    // in the success state.
    auto success = std::make_shared<KavriFaceMaskOverlay>("KAVRI_User_Oval_Success", "Done", true, false);
    show(*success, faceComparison);
    EXPECT_FALSE(success->isAnimated);
    EXPECT_FALSE(success->instructionsView.lock()->isScanning());
    EXPECT_EQ(success->instructionsView.lock()->state(), KavriNewUserInstructionsView::UserInstructionState::success);
}

TEST_F(SelfieScreensTest, AutomaticInstructionWithoutItsAnimationStillShowsTheOvalOutline) {
    // The selfie animation asset is mapped to a name with no animation behind it, so the screen
    // must fall back.
    KavriAnimationAssets::setAssets({{"animation_selfie.json", "no_such_animation"}});
    auto stage = std::make_shared<KavriNewStageFaceComparisonInstructionsOverlay>();
    EXPECT_EQ(stage->images, std::vector<std::string>{"no_such_animation"});
    EXPECT_EQ(stage->action, "kavri_platform_facecomparison_v2_instruction_startButton");
    show(*stage, instructions);
    ASSERT_TRUE(stage->imageMaskView);
    // Without the animation, the outline still comes as one frame image inside the image
    // container.
    EXPECT_EQ(stage->imageMaskView->frameImages().size(), 1u);
    EXPECT_EQ(stage->imageMaskView->superview(), stage->imageContainerView.lock());
    const auto image = stage->imageView.lock()->frame();
    // The outline extends ten points beyond the image on every side. For example, an image at (40,
    // 100) sized 300 by 400 gives an outline at (30, 90) sized 320 by 420.
    EXPECT_EQ(stage->imageMaskView->frame(),
              (platform::Rect{image.minX() - 10, image.minY() - 10, image.width() + 20, image.height() + 20}));
    EXPECT_FALSE(stage->lottieImageView->isAnimationPlaying());

    auto outline = stage->imageMaskView;
    // Showing again reuses the same outline view and moves it into the new container.
    show(*stage, instructions);
    EXPECT_EQ(stage->imageMaskView, outline) << "moved into the new layout";
    EXPECT_EQ(outline->superview(), stage->imageContainerView.lock());
}

TEST_F(SelfieScreensTest, SuccessShowsTheKeptPictureUnderTheHighlightedMaskWithTheCheckMark) {
    takePicture();
    auto screen = std::make_shared<KavriSelfieSuccessManualOverlayView>(faceComparison);
    show(*screen, faceComparison);
    // The success screen puts the kept picture first, behind everything, under a highlighted mask
    // with the check mark and the success title key.
    EXPECT_TRUE(screen->selfieFaceMaskView.lock()->isHighlighted);
    EXPECT_TRUE(screen->checkedMarkAnimationView());
    EXPECT_EQ(screen->selfieBottomView->title(), "kavri_platform_selfie_manual_success_message");
    auto picture = std::dynamic_pointer_cast<platform::ImageView>(screen->view->subviews().front());
    ASSERT_TRUE(picture);
    EXPECT_TRUE(picture->image());
}

TEST_F(SelfieScreensTest, EarlierCompositeShowsTheBusyReviewOrNestsTheFrontalOneAndLeavesWithIt) {
    // Each road is left once on a picture awaiting the user and once on SUCCESS.
    for (const VS leavingOn : {VS::WAITING_FOR_INPUT, VS::SUCCESS}) {
        SCOPED_TRACE(std::string(rawValue(leavingOn)));
        // The user-taken road: the review, busy from the start, and the close control.
        setSelectByUser(true);
        presenter->removed.clear();
        startFrontal();
        auto composite = registered(std::make_shared<KavriFaceComparisonCompositeOverlay>(faceComparison));
        // One composite object serves both roads; its second showing below rebuilds its children
        // for the automatic road.
        show(*composite, faceComparison);
        EXPECT_EQ(childClasses(*composite),
                  (std::vector<std::string>{"KavriSelfiePreviewManualOverlayView", "KavriAbortOverlay"}));
        auto review = std::dynamic_pointer_cast<KavriSelfiePreviewManualOverlayView>(composite->children().front());
        // On this road the picture screen is busy from the start with keep disabled, and
        // RESPONSE_RECEIVED does not close it.
        EXPECT_TRUE(review->isShowingLoading());
        EXPECT_FALSE(review->bottomActionsView->secondButton->isEnabled());
        moveService(SS::FACE_FRONTAL_IMAGE_VERIFICATION, VS::RESPONSE_RECEIVED);
        EXPECT_TRUE(presenter->removed.empty());
        moveService(SS::FACE_FRONTAL_IMAGE_VERIFICATION, leavingOn);
        ASSERT_EQ(presenter->removed.size(), 1u);
        EXPECT_EQ(presenter->removed[0], composite);
        EXPECT_FALSE(review->view->superview());
        faceComparison->reset();
        runUntilIdle();

        // The automatic road: the frontal composite nested, with its own observation.
        setSelectByUser(false);
        presenter->removed.clear();
        startFrontal();
        // The same composite is shown again with the flag off, so it nests the frontal composite
        // instead.
        show(*composite, faceComparison);
        auto nested =
            std::dynamic_pointer_cast<KavriFrontalFaceComparisonCompositeOverlay>(composite->children().front());
        ASSERT_TRUE(nested);
        EXPECT_EQ(composite->children().size(), 1u);
        // The outer composite and the nested frontal composite each hold their own observation of
        // the service.
        EXPECT_TRUE(isObserving(nested->serviceObserver));
        EXPECT_TRUE(isObserving(composite->serviceObserver));
        auto oval = nested->children().front()->view;
        // The leaving state reaches both composites. Only the outer one is removed, and no
        // observer remains on the service afterwards.
        moveService(SS::FACE_FRONTAL_IMAGE_VERIFICATION, leavingOn);
        ASSERT_EQ(presenter->removed.size(), 1u) << "the nested composite has no presenter of its own";
        EXPECT_EQ(presenter->removed[0], composite);
        EXPECT_FALSE(oval->superview());
        EXPECT_TRUE(faceComparison->observers().empty());
        faceComparison->reset();
        runUntilIdle();
    }
}

}  // namespace
}  // namespace kavri
