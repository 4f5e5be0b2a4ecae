#pragma once

#include <memory>
#include <optional>

#include "platform/dispatch/DisplayLink.hpp"
#include "platform/ui/AnimationView.hpp"
#include "screens/ident_view/design_info/HeadDesignInfo.hpp"
#include "screens/ident_view/face/liveness/KavriBaseFaceWithDotAndBottomViewOverlay.hpp"

namespace kavri {

/// Before the head turns: a head in the oval turns right, then left, and the card follows it
/// frame by frame (instruction, arrow, and the stop sign in the last part of each turn). The
/// card's button sends the instruction step's request. One display link runs per showing and
/// ends at clean-up. Main queue only.
class KavriLivenessInstructionViewOverlay : public KavriBaseFaceWithDotAndBottomViewOverlay {
public:
    KavriLivenessInstructionViewOverlay();
    ~KavriLivenessInstructionViewOverlay() override;

    /// The head animation.
    std::shared_ptr<platform::AnimationView> introImageView;
    /// Where the head sits in its animation's design.
    const HeadDesignInfo headDesignInfo;
    /// Drives the card from the head animation while the screen shows.
    std::unique_ptr<platform::DisplayLink> displayLink;

    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void cleanup() override;
    void onNetworkStatusChanged(bool status) override;

    /// Replaces the head view by a new one over the oval and loads the head animation.
    virtual void addHeadView();
    /// The head animation's frame (mask view coordinates) for the oval.
    virtual platform::Rect calculateNewZoomRect(const HeadDesignInfo& designInfo) const;
    /// Per screen frame: sets the card from the head animation's progress.
    virtual void animationJSONCallback();
    /// The button: sends the instruction request when connected, else the no-connection popup.
    virtual void proceed();
    virtual void setEnabledState(bool enabledState);

    /// The head animation's progress in percent at the frame it shows: 0 without an animation,
    /// none when its first and last frames are the same.
    static std::optional<double> progressPercent(const platform::AnimationView& view);

private:
    void stopDisplayLink();
};

}  // namespace kavri
