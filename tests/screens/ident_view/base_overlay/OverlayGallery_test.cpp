/*
 * Renders every overlay from entries() at three device profiles and saves one picture for each
 * pair. Each Entry supplies a factory and an optional afterShow hook. For every entry the test
 * builds the overlay, hosts it in an OverlayScreen, runs the hook to set state the constructor
 * leaves unset, and drains the run loop. It then writes the picture and calls cleanup before
 * moving to the next entry. GalleryFaceOverlay needs a layout registered under its own name, which
 * the fixture adds in SetUp and removes in TearDown.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "OverlayScreen.hpp"
#include "ProfilePicture.hpp"
#include "ViewsFixture.hpp"
#include "screens/ident_view/base_overlay/KavriAbortOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriBaseCardViewOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriBaseCardWithBottomViewOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriConfirmationOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriMessageBottomViewOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriNewStageInstructionsOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriProgressOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriProgressbarTitleMessageBottomViewOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriTitleMessageBottomViewOverlay.hpp"
#include "screens/ident_view/base_view/KavriNewUserInstructionsView.hpp"
#include "screens/ident_view/base_view/KavriPrimaryActionTitleMessageBottomView.hpp"
#include "screens/ident_view/base_view/KavriTransparentFaceMaskView.hpp"
#include "screens/ident_view/message/KavriConfirmationMessageOverlay.hpp"

namespace kavri {
namespace {

using platform::DeviceProfile;

// An empty subclass that gives the mask-with-bottom overlay a name of its own; SetUp registers the
// transparent face mask's layout under that name.
class GalleryFaceOverlay
    : public KavriBaseMaskWithBottomViewOverlay<KavriTransparentFaceMaskView, KavriTitleMessageBottomView> {};

/// One overlay of the gallery: how to make it and what to do once it is on screen.
struct Entry {
    // Used both in the trace message and as the picture's file name, so each entry needs a
    // distinct name.
    std::string name;
    // Called once per profile, so every picture starts from a fresh overlay.
    std::function<std::shared_ptr<KavriOverlayView>()> make;
    // May be null, in which case the test skips it. It runs after OverlayScreen has created
    // overlay.view, and it receives the base type, so each hook casts back to the type its own
    // factory builds.
    std::function<void(KavriOverlayView&)> afterShow;
};

// Built anew on each call; the test calls it once per profile.
std::vector<Entry> entries() {
    // Shared by most entries; the entries that pass nullptr keep their own background.
    const auto camera = [](KavriOverlayView& overlay) {
        // A grey stand-in for the camera picture under the clear overlays.
        overlay.view->setBackgroundColor(platform::Color::rgba(0.45, 0.5, 0.55));
    };
    return {
        {"abort", [] { return std::make_shared<KavriAbortOverlay>(); }, camera},
        {"progress", [] { return std::make_shared<KavriProgressOverlay>(); }, nullptr},
        {"success_message_bottom",
         [] { return std::make_shared<KavriSuccessMessageBottomViewOverlay>("Front side read successfully"); }, camera},
        {"message_bottom",
         [] { return std::make_shared<KavriMessageBottomViewOverlay>("Analysing the security feature"); }, camera},
        {"confirmation", [] { return std::make_shared<KavriConfirmationOverlay>(); }, nullptr},
        {"confirmation_message", [] { return std::make_shared<KavriConfirmationMessageOverlay>(); }, camera},
        {"title_message_bottom",
         [] {
             return std::make_shared<KavriTitleMessageBottomViewOverlay>("Front side", "Hold the card in the frame");
         },
         camera},
        {"progressbar_bottom",
         [] {
             return std::make_shared<KavriProgressbarTitleMessageBottomViewOverlay>("Security features",
                                                                                    "Tilt the card slowly");
         },
         [camera](KavriOverlayView& overlay) {
             camera(overlay);
             // The cast is valid only because this hook is paired with the factory above; a
             // progress of 0.4 shows the bar part-filled.
             static_cast<KavriProgressbarTitleMessageBottomViewOverlay&>(overlay).setProgress(0.4f);
         }},
        {"card_bubble", [] { return std::make_shared<KavriBaseCardViewOverlay>(); },
         [camera](KavriOverlayView& overlay) {
             camera(overlay);
             // The cast relies on the factory of this entry building a KavriBaseCardViewOverlay.
             auto& card = static_cast<KavriBaseCardViewOverlay&>(overlay);
             card.cardView()->isLeftTopCornerHighlighted = true;
             card.cardView()->isRightBottomCornerHighlighted = true;
             // The second argument, false, leaves auto-hide off (see the auto-hide test), so the
             // bubble is still up when the picture is taken.
             card.showBubbleMessage("Move closer to the card", false, false);
         }},
        {"card_with_bottom",
         [] {
             return std::make_shared<KavriBaseCardWithBottomViewOverlay<KavriPrimaryActionTitleMessageBottomView>>();
         },
         [camera](KavriOverlayView& overlay) {
             camera(overlay);
             // Must name the same template argument as the factory above, or the cast is invalid.
             auto& card =
                 static_cast<KavriBaseCardWithBottomViewOverlay<KavriPrimaryActionTitleMessageBottomView>&>(overlay);
             card.bottomView->setTitle("Front side");
             card.bottomView->setMessage("Place the front of your ID card in the frame");
             card.bottomView->setActionMessage("Start");
         }},
        {"face_mask_with_bottom", [] { return std::make_shared<GalleryFaceOverlay>(); },
         [camera](KavriOverlayView& overlay) {
             camera(overlay);
             auto& face = static_cast<GalleryFaceOverlay&>(overlay);
             face.bottomView->setTitle("Selfie");
             face.bottomView->setMessage("Place your face in the oval");
             // An instruction card is added on top of the face overlay by hand.
             auto card = KavriNewUserInstructionsView::make();
             card->applyText("", "Look straight ahead", "", "", std::nullopt);
             card->setState(KavriNewUserInstructionsView::UserInstructionState::highlighted);
             // Turned off so that only the three constraints below place the card.
             card->translatesAutoresizingMaskIntoConstraints = false;
             overlay.view->addSubview(card);
             // The oval sets both the card's width and its top. For example, an oval whose bottom
             // is at y = 400 puts the card's top at 410.
             const auto oval = face.maskRect();
             platform::LayoutConstraint::activate(
                 {card->centerXAnchor().constraint(overlay.view->centerXAnchor()),
                  card->widthAnchor().constraint(oval.width()),
                  card->topAnchor().constraint(overlay.view->topAnchor(), oval.maxY() + 10)});
             // Called before the test's runUntilIdle, so whatever it schedules runs before the
             // picture is written.
             card->startScanning();
         }},
        {"instruction_stage",
         [] {
             // The arguments are positional in the same order as makeStage in the stage tests:
             // after "Start" come an unnamed false, isGif (false), isAutoImageSize (true), a null
             // pointer and false.
             return std::make_shared<KavriNewStageInstructionsOverlay>(
                 std::vector<std::string>{"KAVRI_User_Oval"}, "Selfie", "Look into the camera",
                 "Hold your phone at eye level, in good light, and keep your face inside the oval.", "Start", false,
                 false, true, nullptr, false);
         },
         nullptr},
    };
}

/// Writes overlay-renders/<profile>/<overlay>.png below the working folder (the build folder)
/// for a person to look at; checks only that each picture was written.
class OverlayGalleryTest : public test::ViewsTest {
protected:
    void SetUp() override {
        ViewsTest::SetUp();
        // Registered before any entry is built, so the face entry finds a layout under its name;
        // TearDown removes it again.
        platform::Nib::registerNib("GalleryFaceOverlay",
                                   KavriBaseMaskOverlay<KavriTransparentFaceMaskView>::maskLayout);
    }
    void TearDown() override {
        platform::Nib::unregisterNib("GalleryFaceOverlay");
        ViewsTest::TearDown();
    }
};

TEST_F(OverlayGalleryTest, WritesEveryOverlayAtEveryProfile) {
    // useProfile runs before the entries are built, so every overlay is laid out at that profile's
    // size.
    for (const auto& profile : {DeviceProfile::small(), DeviceProfile::medium(), DeviceProfile::tall()}) {
        useProfile(profile);
        for (const auto& entry : entries()) {
            // Names both the profile and the entry, so a failed assertion tells which picture it
            // was.
            SCOPED_TRACE(profile.name + " " + entry.name);
            auto overlay = entry.make();
            test::OverlayScreen screen(overlay);
            // ASSERT stops at the first overlay without a view, since both afterShow and the
            // picture need one.
            ASSERT_TRUE(overlay->view);
            if (entry.afterShow) entry.afterShow(*overlay);
            // Drains queued work so that the picture shows the settled state, not the state
            // straight after construction.
            runUntilIdle();
            test::writeGalleryPicture(*screen.window, "overlay-renders", entry.name, profile);
            // As the Overlays tests show, after cleanup an overlay no longer reacts to message
            // notifications; it runs before the overlay goes out of scope.
            overlay->cleanup();
        }
    }
}

}  // namespace
}  // namespace kavri
