/*
 * onShow() stores the service, sets the card's stop text and lays out the root view so the oval's
 * frame is final. addDotView() then places a fresh looping dot animation over the oval's top.
 */
#include "screens/ident_view/face/liveness/KavriBaseFaceWithDotAndBottomViewOverlay.hpp"

#include "theme/KavriTextService.hpp"

namespace kavri {

void KavriBaseFaceWithDotAndBottomViewOverlay::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    calledService = service;
    if (bottomView) {
        bottomView->setStopMessage(text(KavriTextService::Keys::kavri_platform_liveness_v4_instruction_stop));
    }
    if (view) view->layoutIfNeeded();  // the oval takes its final frame
    addDotView();
}

void KavriBaseFaceWithDotAndBottomViewOverlay::addDotView() {
    if (dotImageView) dotImageView->removeFromSuperview();
    dotImageView = std::make_shared<platform::AnimationView>();
    dotImageView->setClipsToBounds(true);
    dotImageView->isUserInteractionEnabled = false;
    auto mask = maskView.lock();
    // Without a live mask, the new dot is kept but never added or animated.
    if (!mask) return;
    const auto oval = mask->maskRect();
    // Example: an oval at (40, 200) that is 300 wide gives x = 40 + 150 − 80 = 110 and y = 20 +
    // (200 − 80) = 140, so the 160-point square centres at (190, 220), 20 below the oval's top.
    mask->addView(dotImageView, {oval.minX() + oval.width() * 0.5 - ANIMATION_DOT_FRAME_SIZE * 0.5,
                                 ANIMATION_DOT_SIZE * 0.5 + (oval.minY() - ANIMATION_DOT_FRAME_SIZE * 0.5),
                                 ANIMATION_DOT_FRAME_SIZE, ANIMATION_DOT_FRAME_SIZE});
    KavriLivenessMessageBottomView::loadLooping(AssetAnimationKey::kavri_platform_liveness_dot_animationUrl,
                                                weak_from_this(), dotImageView);
}

std::string KavriBaseFaceWithDotAndBottomViewOverlay::text(KavriTextService::Keys key) {
    return KavriTextService::shared().text(key);
}

}  // namespace kavri
