/*
 * Builds the selfie instruction stage of the automatic road. The constructor passes the selfie
 * animation and four texts to the inherited stage. getXibFile sends it to the inherited stage's
 * own layout. After each showing onShow lays the face oval outline over the animation: the outline
 * is made once with the animation's content mode, then at every showing removed from wherever it
 * was, sized to the animation's current frame plus 10 points on each side, added to the image
 * container and tinted with the frame colour.
 */
#include "screens/ident_view/face/selfie/KavriNewStageFaceComparisonInstructionsOverlay.hpp"

#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

namespace {

std::string newStageFaceComparisonInstructionsOverlayText(KavriTextService::Keys key) {
    return KavriTextService::shared().text(key);
}

/// How far the oval outline reaches beyond the animation on every side.
constexpr double outlineOverhang = 10;

}  // namespace

// A missing animation address is passed as an empty string; the texts are fixed when the stage is
// made.
KavriNewStageFaceComparisonInstructionsOverlay::KavriNewStageFaceComparisonInstructionsOverlay()
    : KavriNewStageInstructionsOverlay(
          {KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_selfie_instruction_animationUrl).value_or("")},
          newStageFaceComparisonInstructionsOverlayText(
              KavriTextService::Keys::kavri_platform_facecomparison_v2_instruction_header),
          newStageFaceComparisonInstructionsOverlayText(
              KavriTextService::Keys::kavri_platform_facecomparison_v2_instruction_action),
          newStageFaceComparisonInstructionsOverlayText(
              KavriTextService::Keys::kavri_platform_facecomparison_v2_instruction_message),
          newStageFaceComparisonInstructionsOverlayText(
              KavriTextService::Keys::kavri_platform_facecomparison_v2_instruction_startButton),
          true, false, false, nullptr, false) {}

// The argument is ignored; the layout is always the one found for the inherited stage's type.
std::optional<std::string> KavriNewStageFaceComparisonInstructionsOverlay::getXibFile(const std::type_info*) const {
    return KavriOverlayView::getXibFile(&typeid(KavriNewStageInstructionsOverlay));
}

void KavriNewStageFaceComparisonInstructionsOverlay::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    KavriNewStageInstructionsOverlay::onShow(service);
    auto image = imageView.lock();
    auto container = imageContainerView.lock();
    // Without the animation view or its container no outline is placed.
    if (!image || !container) return;
    if (imageMaskView) {
        imageMaskView->removeFromSuperview();
    } else {
        imageMaskView = std::make_shared<AnimatedImage>();
        imageMaskView->contentMode = image->contentMode;
    }
    // The animation's current frame is used: an animation at (20, 30) of 200 by 276 gets an
    // outline at (10, 20) of 220 by 296.
    const auto frame = image->frame();
    imageMaskView->setFrame({frame.minX() - outlineOverhang, frame.minY() - outlineOverhang,
                             frame.width() + 2 * outlineOverhang, frame.height() + 2 * outlineOverhang});
    container->addSubview(imageMaskView);
    // The outline is the same oval image the face mask uses, tinted below.
    imageMaskView->setImages({"KAVRI_User_Oval"}, true, false, nullptr);
    imageMaskView->setTintColor(KavriStyle::color(KavriStyle::Color::Outline_Frames));
}

}  // namespace kavri
