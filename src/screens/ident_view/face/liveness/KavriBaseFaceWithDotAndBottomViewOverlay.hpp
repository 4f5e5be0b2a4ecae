#pragma once

#include <memory>

#include "platform/ui/AnimationView.hpp"
#include "screens/ident_view/face/liveness/KavriBaseFaceViewOverlay.hpp"
#include "screens/ident_view/face/liveness/KavriLivenessMessageBottomView.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

/// The head-turn screens' look: the oval mask, a looping dot animation centred over the oval's
/// top, and the liveness card at the bottom. Each showing makes a new dot (the old one goes).
/// Main queue only.
class KavriBaseFaceWithDotAndBottomViewOverlay
    : public KavriBaseFaceWithBottomViewOverlay<KavriLivenessMessageBottomView> {
public:
    /// Size of the dot inside its animation, and side of the square animation view.
    static constexpr double ANIMATION_DOT_SIZE = 40;
    static constexpr double ANIMATION_DOT_FRAME_SIZE = 160;

    std::shared_ptr<platform::AnimationView> dotImageView;
    /// The service of the last onShow() (may be none).
    std::shared_ptr<KavriServiceBase> calledService;

    /// Keeps the service, gives the card its stop text, lays the root view out and adds the dot.
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    /// Replaces the dot by a new one whose centre lies 20 points below the oval's top.
    virtual void addDotView();

protected:
    /// The text of `key` in the session's table (the key itself when the table lacks it).
    static std::string text(KavriTextService::Keys key);
};

}  // namespace kavri
