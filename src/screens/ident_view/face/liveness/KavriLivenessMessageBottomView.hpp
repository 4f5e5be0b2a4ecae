#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AnimationView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/ident_view/base_view/KavriRoundedBottomView.hpp"
#include "screens/ident_view/design_info/LivenessOrientation.hpp"
#include "theme/KavriAnimationAssets.hpp"

namespace kavri {

/// The bottom card of the head-turn screens: a message, a turning arrow, a stop sign on the side
/// the arrow points to, and a button area that can collapse. Every property setter updates the
/// card at once; animations are loaded by key and dropped when they arrive after the card has
/// gone. Main queue only.
class KavriLivenessMessageBottomView : public KavriRoundedBottomView {
public:
    enum class StopSignalMode { SHOW, HIDE };

    using KavriRoundedBottomView::KavriRoundedBottomView;

    /// Gap between the arrow and the stop-sign block.
    static constexpr double STOP_SIGN_MARGIN = 10;
    /// Side margin of a view added to the button area.
    static constexpr double SUBVIEW_BOTTOM_PADDING = 15;

    // Outlets.
    std::shared_ptr<platform::Label> messageView;
    std::shared_ptr<platform::View> bottomView;
    std::shared_ptr<platform::AnimationView> arrowAnimationView;
    std::shared_ptr<platform::View> stopViewContainer;
    std::shared_ptr<platform::AnimationView> stopAnimationView;
    std::shared_ptr<platform::Label> stopLabelView;
    /// Stop block to the right of the arrow.
    std::shared_ptr<platform::LayoutConstraint> rightStopViewContainerConstraint;
    /// Height of the button area.
    std::shared_ptr<platform::LayoutConstraint> bottomViewConstraint;
    /// Centres the message and the arrow in the card; active while the button area is collapsed.
    std::shared_ptr<platform::LayoutConstraint> centredContentConstraint;

    /// Stop block to the left of the arrow; made (inactive) by the first orientation.
    std::shared_ptr<platform::LayoutConstraint> leftStopViewContainerConstraint;
    /// The arrow animation last switched to while the arrow played.
    AssetAnimationKey previousAnimationUrlKey = AssetAnimationKey::kavri_platform_liveness_animationUrl_arrowRight;
    std::shared_ptr<KavriPrimaryButton> actionButton;
    /// Called with the button when it is tapped.
    std::function<void(platform::Control& sender)> onTappedAction;
    /// The button area's height as the layout gives it, remembered at the first hiding.
    int orignal_bottom_view_height = 0;

    void onTappedActionButton(platform::Control& sender);

    LivenessOrientation livenessOrientation() const { return livenessOrientation_; }
    /// Mirrors the arrow for LEFT and moves the stop block to the side the arrow points to; a
    /// running arrow keeps running.
    void setLivenessOrientation(LivenessOrientation orientation);
    StopSignalMode stopSignalMode() const { return stopSignalMode_; }
    /// Shows or hides the stop block. The stop-sign animation (also in a hidden block) plays from
    /// its start at the first assignment and whenever the mode changes; the same mode again
    /// leaves it where it is.
    void setStopSignalMode(StopSignalMode mode);
    AssetAnimationKey animationUrlKey() const { return animationUrlKey_; }
    /// Loads the arrow animation of `key` and loops it, unless the arrow is already playing.
    void setAnimationUrlKey(AssetAnimationKey key);
    const std::optional<std::string>& actionMessage() const { return actionMessage_; }
    void setActionMessage(std::optional<std::string> actionMessage);
    const std::optional<std::string>& message() const { return message_; }
    void setMessage(std::optional<std::string> message);
    const std::optional<std::string>& stopMessage() const { return stopMessage_; }
    void setStopMessage(std::optional<std::string> stopMessage);

    /// Puts `subView` into the button area: `height` high, centred, 15 points in from each side.
    void addViewAtBottom(const std::shared_ptr<platform::View>& subView, double height);
    /// Puts a square of side `size` in the middle of the button area.
    void addSquareViewAtBottom(const std::shared_ptr<platform::View>& subView, double size);

    bool isBottomViewHidden() const { return isBottomViewHidden_; }
    /// Collapses the button area to height 0, or gives it back the layout's height.
    void setIsBottomViewHidden(bool hidden);

    void initCommon() override;

    /// Loads the animation of `key` into `target` and plays it from 0 to 1 in an endless loop,
    /// pausing in the background; nothing when `owner` or `target` has gone by then.
    static void loadLooping(AssetAnimationKey key, std::weak_ptr<const void> owner,
                            std::weak_ptr<platform::AnimationView> target);

private:
    std::weak_ptr<KavriLivenessMessageBottomView> weakSelf();

    LivenessOrientation livenessOrientation_ = LivenessOrientation::RIGHT;
    StopSignalMode stopSignalMode_ = StopSignalMode::HIDE;
    bool stopSignRequested_ = false;  // the stop sign has been loaded (or asked for) once
    AssetAnimationKey animationUrlKey_ = AssetAnimationKey::kavri_platform_liveness_animationUrl_arrowRight;
    std::optional<std::string> actionMessage_;
    std::optional<std::string> message_;
    std::optional<std::string> stopMessage_;
    bool isBottomViewHidden_ = false;
};

}  // namespace kavri
