#pragma once

#include <memory>
#include <string>

#include "platform/dispatch/DisplayLink.hpp"
#include "platform/ui/AnimationView.hpp"
#include "platform/ui/ImageView.hpp"
#include "screens/ident_view/base_overlay/KavriNewStageInstructionsOverlay.hpp"

namespace kavri {

/// The earlier head-turn instruction stage: the head animation (or, without one, the head GIF)
/// in the face oval, with an arrow that follows the turn the head makes and a check mark after
/// each turn. The vector animation is followed frame by frame by a display link, the GIF by its
/// frame callback; both end at the clean-up, so showings never pile them up. Main queue only.
class KavriNewStageLivenessInstructionsOverlay : public KavriNewStageInstructionsOverlay {
public:
    /// What the stage shows beside the head at one point of its animation.
    enum class Cue { none, right, rightChecked, left, leftChecked };

    /// `isLottieJSon` false plays the head GIF instead of the configured head animation.
    explicit KavriNewStageLivenessInstructionsOverlay(bool isLottieJSon = true);

    // Outlets.
    std::weak_ptr<platform::ImageView> faceMaskView;
    std::weak_ptr<platform::ImageView> checkMarkView;
    std::weak_ptr<platform::ImageView> arrowView;
    std::shared_ptr<platform::LayoutConstraint> checkMarkHeightConstraint;

    const std::string rightArrowImage = "KAVRI_Liveness_Right";
    const std::string leftArrowImage = "KAVRI_Liveness_Left";
    std::unique_ptr<platform::DisplayLink> displayLink;
    const bool isUsingCheckmarkLottieJSon = true;
    std::shared_ptr<platform::AnimationView> checkMarkLottieView;
    bool isUsingJsonArrows = false;
    std::shared_ptr<platform::AnimationView> lottieArrowView;

    /// The cue of the head animation at `percent` of its length (bounds inclusive, the earlier
    /// range first), and of the head GIF at its frame `index`.
    static Cue cueAtProgress(double percent);
    static Cue cueAtGifFrame(int64_t index);

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    /// Ends the display link and the GIF, then the stage's clean-up.
    void cleanup() override;
    double ratioOfHeightPerWidthOfImage() const override { return 1.3777777777777778; }

    /// One frame of the display link: the cue at the head animation's progress.
    void animationJSONCallback();
    void showCheckmarkJson();
    void showCheckMark();
    void hideCheckMark();
    void showLeftArrowImage();
    void showRightArrowImage();
    void hideArrows();
    /// Shows `cue` (arrows and check mark); nothing when it is already shown.
    void showCue(Cue cue);

    Cue shownCue() const { return shownCue_; }

private:
    void showArrow(bool right);
    void endAnimations();

    Cue shownCue_ = Cue::none;
    bool cueShownOnce_ = false;
};

}  // namespace kavri
