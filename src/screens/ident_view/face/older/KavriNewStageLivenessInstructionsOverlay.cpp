/*
 * Builds the older head-turn instruction stage. A layout builder adds a face oval, a side arrow
 * and a check mark to the inherited stage's image container. On each showing either a display link
 * reads the head animation's progress every frame, or the head GIF reports each frame index. Both
 * are turned into a Cue through fixed ranges, and showCue switches the arrow side and the check
 * mark, skipping repeats. endAnimations stops both sources at each showing and at clean-up, so
 * only one runs at a time.
 */
#include "screens/ident_view/face/older/KavriNewStageLivenessInstructionsOverlay.hpp"

#include "platform/ui/Nib.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/extension/UIImageViewExtension.hpp"
#include "theme/extension/UIViewExtension.hpp"
#include "theme/helper/UIScreenExtension.hpp"

namespace kavri {

namespace {

using nib_layout::place;
using Cue = KavriNewStageLivenessInstructionsOverlay::Cue;

// Name under which createView registers the builder below; the builder itself instantiates the
// inherited stage's nib and then adds to it.
constexpr const char* newStageLivenessInstructionsOverlayLayoutName = "KavriNewStageLivenessInstructionsOverlay";
constexpr double newStageLivenessInstructionsOverlayArrowSide = 44;

// Text is read when called, so the constructor fixes the texts for this stage's lifetime.
std::string newStageLivenessInstructionsOverlayText(KavriTextService::Keys key) {
    return KavriTextService::shared().text(key);
}

// An absent document and an empty one are both treated as no document, which is what switches
// arrows to the static images.
std::optional<std::string> newStageLivenessInstructionsOverlayStoredDocument(AssetAnimationKey key) {
    auto document = KavriAnimationAssets::asset(key);
    if (!document || document->empty()) return std::nullopt;
    return document;
}

/// The stage's layout with the face oval over the illustration, the arrow at the oval's right
/// and the check mark at its bottom.
std::vector<std::shared_ptr<platform::View>> buildNewStageLivenessInstructionsOverlayLayout(platform::Object* owner) {
    // If the owner is not this overlay or its image container is already gone, the plain nib views
    // are returned with no oval, arrow or check mark, and every later lock of those outlets yields
    // null.
    auto views = platform::Nib::instantiate("KavriNewStageInstructionsOverlay", owner);
    auto* overlay = dynamic_cast<KavriNewStageLivenessInstructionsOverlay*>(owner);
    auto container = overlay ? overlay->imageContainerView.lock() : nullptr;
    if (!container) return views;
    // The oval is pinned to all four container edges, so it takes the container's size and
    // aspect-fits the image inside it.
    auto oval = place(*container, std::make_shared<platform::ImageView>());
    oval->contentMode = platform::ContentMode::scaleAspectFit;
    nib_layout::pinEdges(*oval, *container);
    auto arrow = place(*container, std::make_shared<platform::ImageView>());
    arrow->contentMode = platform::ContentMode::scaleAspectFit;
    auto check = place(*container, std::make_shared<platform::ImageView>());
    check->contentMode = platform::ContentMode::scaleAspectFit;
    // Kept apart so onShow can change its constant by screen size (35, 40 or 45); the width
    // constraint keeps the check mark square.
    auto checkHeight = check->heightAnchor().constraint(45);
    // The arrow is a fixed 44 by 44 square, centred vertically on the container's trailing edge;
    // the check mark sits centred at the bottom edge.
    platform::LayoutConstraint::activate(
        {arrow->widthAnchor().constraint(newStageLivenessInstructionsOverlayArrowSide),
         arrow->heightAnchor().constraint(newStageLivenessInstructionsOverlayArrowSide),
         arrow->trailingAnchor().constraint(container->trailingAnchor()),
         arrow->centerYAnchor().constraint(container->centerYAnchor()), checkHeight,
         check->widthAnchor().constraint(check->heightAnchor()),
         check->centerXAnchor().constraint(container->centerXAnchor()),
         check->bottomAnchor().constraint(container->bottomAnchor())});
    // `overlay` cannot be null here, because `container` is only non-null when the cast succeeded.
    overlay->faceMaskView = oval;
    overlay->arrowView = arrow;
    overlay->checkMarkView = check;
    overlay->checkMarkHeightConstraint = checkHeight;
    return views;
}

}  // namespace

// The head animation address, when absent, becomes an empty string in the list; the four texts are
// looked up now, not at showing.
KavriNewStageLivenessInstructionsOverlay::KavriNewStageLivenessInstructionsOverlay(bool isLottieJSon)
    : KavriNewStageInstructionsOverlay(
          {KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_liveness_instruction_animationUrl)
               .value_or("")},
          newStageLivenessInstructionsOverlayText(KavriTextService::Keys::kavri_platform_liveness_instruction_header),
          newStageLivenessInstructionsOverlayText(
              KavriTextService::Keys::kavri_platform_liveness_v2_instruction_action),
          newStageLivenessInstructionsOverlayText(KavriTextService::Keys::kavri_platform_liveness_instruction_bodytext),
          newStageLivenessInstructionsOverlayText(KavriTextService::Keys::kavri_platform_liveness_instruction_button),
          isLottieJSon, false, false, nullptr, false) {}

// Ranges share their bounds and the first test that matches wins: 40 gives right, 50 gives
// rightChecked, 90 gives left. A progress of 0.45 becomes 45, which gives rightChecked; anything
// below 0 or above 100 gives none.
Cue KavriNewStageLivenessInstructionsOverlay::cueAtProgress(double percent) {
    if (percent >= 0 && percent <= 40) return Cue::right;
    if (percent >= 40 && percent <= 50) return Cue::rightChecked;
    if (percent >= 50 && percent <= 90) return Cue::left;
    if (percent >= 90 && percent <= 100) return Cue::leftChecked;
    return Cue::none;
}

// The GIF frames 81 to 159 and anything outside 1 to 235 (including 0) give none, so the arrows
// and check mark are hidden between the two turns.
Cue KavriNewStageLivenessInstructionsOverlay::cueAtGifFrame(int64_t index) {
    if (index >= 1 && index <= 60) return Cue::right;
    if (index >= 61 && index <= 80) return Cue::rightChecked;
    if (index >= 160 && index <= 205) return Cue::left;
    if (index >= 206 && index <= 235) return Cue::leftChecked;
    return Cue::none;
}

// Registering before the base createView makes the builder above available when the base loads its
// layout by name.
std::shared_ptr<platform::View> KavriNewStageLivenessInstructionsOverlay::createView(const platform::Rect& frame) {
    OverlayLayouts::registerLayout(newStageLivenessInstructionsOverlayLayoutName,
                                   buildNewStageLivenessInstructionsOverlayLayout);
    auto root = KavriNewStageInstructionsOverlay::createView(frame);
    if (!root) return root;
    // Cleared so the first cue after a new view is always applied, even when it equals the last
    // one shown.
    cueShownOnce_ = false;
    if (auto oval = faceMaskView.lock())
        UIImageViewExtension::loadStyledImage(*oval, "kavri_ic_face_oval_no_padding",
                                              KavriStyle::Color::Primary_Illustrations);
    if (auto check = checkMarkView.lock()) check->setHidden(true);
    const auto right = newStageLivenessInstructionsOverlayStoredDocument(
        AssetAnimationKey::kavri_platform_liveness_animationUrl_arrowRight);
    // Vector arrows are used only when both the right and the left documents are present and not
    // empty; otherwise showArrow loads the named static images.
    isUsingJsonArrows = right && newStageLivenessInstructionsOverlayStoredDocument(
                                     AssetAnimationKey::kavri_platform_liveness_animationUrl_arrowLeft);
    auto arrow = arrowView.lock();
    // Dropped first so a view from an earlier layout is not kept when the new layout has no arrow
    // or no vector arrows.
    lottieArrowView.reset();
    if (isUsingJsonArrows && arrow)
        lottieArrowView = UIViewExtension::showNewLottieViewAt(arrow, *right, false, std::nullopt, nullptr);
    // Both arrow forms start hidden; the first cue decides which one appears.
    if (arrow) arrow->setHidden(true);
    if (lottieArrowView) lottieArrowView->setHidden(true);
    return root;
}

void KavriNewStageLivenessInstructionsOverlay::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    // Small screens get 35, medium 40, others 45 points for the square check mark.
    if (checkMarkHeightConstraint) {
        checkMarkHeightConstraint->setConstant(UIScreenExtension::isSmallPhoneScreen()    ? 35
                                               : UIScreenExtension::isMediumPhoneScreen() ? 40
                                                                                          : 45);
    }
    KavriNewStageInstructionsOverlay::onShow(service);
    // Stops a display link or GIF left from an earlier showing before one of them is started
    // again.
    endAnimations();
    auto image = imageView.lock();
    if (isLottieJSon) {
        std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
        // The callback holds only a weak reference, so the display link does not keep the overlay
        // alive; once the overlay is gone the callback does nothing.
        displayLink = std::make_unique<platform::DisplayLink>([weakSelf](double) {
            if (auto self = std::static_pointer_cast<KavriNewStageLivenessInstructionsOverlay>(weakSelf.lock()))
                self->animationJSONCallback();
        });
        displayLink->start();
        if (image) image->setBackgroundColor(platform::Color::greenColor());
    } else if (image) {
        std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
        // Each reported GIF frame index is turned into a cue and shown; repeated frames within one
        // range are dropped by showCue.
        image->startGifAnimaiton(nullptr, "kavri_ic_head_small", [weakSelf](int64_t index) {
            if (auto self = std::static_pointer_cast<KavriNewStageLivenessInstructionsOverlay>(weakSelf.lock()))
                self->showCue(cueAtGifFrame(index));
        });
    }
    // The member is a constant true, so every showing clears the static check image and makes the
    // vector check mark.
    if (isUsingCheckmarkLottieJSon) {
        if (auto check = checkMarkView.lock()) check->setImage(nullptr);
        showCheckmarkJson();
    }
}

void KavriNewStageLivenessInstructionsOverlay::animationJSONCallback() {
    // No cue is taken while the head animation view is missing or stopped, so the last cue stays
    // on screen.
    if (!lottieImageView || !lottieImageView->isAnimationPlaying()) return;
    // Progress runs from 0 to 1 and is scaled to the percent that cueAtProgress expects.
    showCue(cueAtProgress(lottieImageView->currentProgress() * 100));
}

void KavriNewStageLivenessInstructionsOverlay::showCue(Cue cue) {
    // Because cueShownOnce_ starts false, an initial none cue is still applied even though
    // shownCue_ already holds none.
    if (cueShownOnce_ && cue == shownCue_) return;
    cueShownOnce_ = true;
    shownCue_ = cue;
    switch (cue) {
        case Cue::right:
        case Cue::rightChecked: showRightArrowImage(); break;
        case Cue::left:
        case Cue::leftChecked: showLeftArrowImage(); break;
        case Cue::none: hideArrows(); break;
    }
    // A checked cue keeps the arrow of its side and adds the check mark; every other cue hides it.
    if (cue == Cue::rightChecked || cue == Cue::leftChecked) {
        showCheckMark();
    } else {
        hideCheckMark();
    }
}

// Does nothing without a check mark outlet; otherwise creates the vector check mark inside it,
// labelled for accessibility and hidden until showCheckMark.
void KavriNewStageLivenessInstructionsOverlay::showCheckmarkJson() {
    auto check = checkMarkView.lock();
    if (!check) return;
    checkMarkLottieView = UIViewExtension::showNewLottieViewAt(
        check,
        KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_global_animationUrl_checkmark).value_or(""),
        false, std::nullopt, nullptr);
    // Assumes the helper returned a view; it is dereferenced without a check.
    checkMarkLottieView->isAccessibilityElement = true;
    checkMarkLottieView->accessibilityLabel =
        newStageLivenessInstructionsOverlayText(KavriTextService::Keys::kavri_platform_tick_success);
    checkMarkLottieView->setHidden(true);
}

void KavriNewStageLivenessInstructionsOverlay::showCheckMark() {
    auto check = checkMarkView.lock();
    // Only one form of check mark is visible at a time: the vector one plays while the static
    // image is hidden, or the reverse.
    if (isUsingCheckmarkLottieJSon) {
        if (checkMarkLottieView) {
            checkMarkLottieView->setHidden(false);
            checkMarkLottieView->play();
        }
        if (check) check->setHidden(true);
    } else {
        if (checkMarkLottieView) checkMarkLottieView->setHidden(true);
        if (check) check->setHidden(false);
    }
}

void KavriNewStageLivenessInstructionsOverlay::hideCheckMark() {
    if (isUsingCheckmarkLottieJSon) {
        if (checkMarkLottieView) checkMarkLottieView->setHidden(true);
    } else if (auto check = checkMarkView.lock()) {
        check->setHidden(true);
    }
}

void KavriNewStageLivenessInstructionsOverlay::showRightArrowImage() {
    showArrow(true);
}

void KavriNewStageLivenessInstructionsOverlay::showLeftArrowImage() {
    showArrow(false);
}

// Also does nothing without an arrow outlet, even when vector arrows are in use.
void KavriNewStageLivenessInstructionsOverlay::showArrow(bool right) {
    auto arrow = arrowView.lock();
    if (!arrow) return;
    if (isUsingJsonArrows) {
        const auto document = newStageLivenessInstructionsOverlayStoredDocument(
            right ? AssetAnimationKey::kavri_platform_liveness_animationUrl_arrowRight
                  : AssetAnimationKey::kavri_platform_liveness_animationUrl_arrowLeft);
        // The running arrow is stopped, then a new one for this side is made, tinted with the
        // illustration colour and handed the previous view.
        if (lottieArrowView) lottieArrowView->stop();
        lottieArrowView = UIViewExtension::showNewLottieViewAt(
            arrow, document.value_or(""), false, KavriStyle::color(KavriStyle::Color::Primary_Illustrations),
            lottieArrowView);
        lottieArrowView->setHidden(false);
        return;
    }
    // Without vector arrows the side's named static image is loaded with the illustration tint.
    UIImageViewExtension::loadStyledImage(*arrow, right ? rightArrowImage : leftArrowImage,
                                          KavriStyle::Color::Primary_Illustrations);
    arrow->setHidden(false);
}

void KavriNewStageLivenessInstructionsOverlay::hideArrows() {
    if (auto arrow = arrowView.lock()) arrow->setHidden(true);
    if (lottieArrowView) lottieArrowView->setHidden(true);
}

void KavriNewStageLivenessInstructionsOverlay::cleanup() {
    // Animations end before the base clean-up so no callback reaches a stage being taken down.
    endAnimations();
    KavriNewStageInstructionsOverlay::cleanup();
}

void KavriNewStageLivenessInstructionsOverlay::endAnimations() {
    // Invalidated before being released so the run loop stops calling it.
    if (displayLink) displayLink->invalidate();
    displayLink.reset();
    if (auto image = imageView.lock()) image->stopCurrentGifAnimation();
}

}  // namespace kavri
