#pragma once

#include <memory>

#include "screens/components/AnimatedImage.hpp"
#include "screens/ident_view/base_overlay/KavriNewStageInstructionsOverlay.hpp"

namespace kavri {

/// The selfie instruction stage of the automatic road: the stage with the selfie animation and
/// its texts, taken from the text service when the stage is made, with the face oval outline
/// laid over the animation. Main queue only.
class KavriNewStageFaceComparisonInstructionsOverlay : public KavriNewStageInstructionsOverlay {
public:
    KavriNewStageFaceComparisonInstructionsOverlay();

    /// The oval outline, made on the first showing and moved into each new layout.
    std::shared_ptr<AnimatedImage> imageMaskView;

    /// The stage's layout.
    std::optional<std::string> getXibFile(const std::type_info* from = nullptr) const override;
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
};

}  // namespace kavri
