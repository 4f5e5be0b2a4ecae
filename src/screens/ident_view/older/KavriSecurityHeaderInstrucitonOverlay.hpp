#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/AnimationView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "screens/components/AnimatedImage.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "services/system/KavriTrackingService.hpp"
#include "theme/KavriGifLoader.hpp"

namespace kavri {

/// The header of the security-feature step that the security banner drives: a title at the top
/// of the camera picture and, below it, a hand tilting a card: the theme's vector animation for
/// the security feature when it has one, else the bundled GIF. The title and the animation
/// follow the banner's hints and the tracker (a lost document stops the animation and clears
/// the title); whoever composes the screen registers the header as a tracking listener.
///
/// Asset completions and tracker results reach the header weakly. Main queue only, except
/// onTrackerResult, which moves to the main queue.
class KavriSecurityHeaderInstrucitonOverlay : public KavriOverlayView, public KavriTrackingServiceListener {
public:
    /// The GIF asset shown without a vector animation.
    static constexpr const char* GIF_ASSET = "kavri_ic_hand_with_card_small";

    /// Without a loader the header decodes the GIF with a loader of its own.
    explicit KavriSecurityHeaderInstrucitonOverlay(std::shared_ptr<KavriGifLoader> gifLoader = nullptr);

    // Outlets.
    std::weak_ptr<platform::Label> titleView;
    std::weak_ptr<AnimatedImage> imageView;
    std::weak_ptr<platform::LayoutConstraint> imageViewHeightConstraint;

    /// The vector animation's view, made by the first loadLottieJSONImage() of a showing.
    std::shared_ptr<platform::AnimationView> lottieImageView;
    const std::shared_ptr<KavriGifLoader> gifLoader;
    bool isUsingLottieImage = false;

    /// Picture height by screen class: 80 small, 100 medium, 133 otherwise.
    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    /// Both pictures hidden; the initial title in White, Regular 18 (small screens) or 22.
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void cleanup() override;

    /// Lays the vector animation's view (made once per root view) below the title in the GIF's place and loads
    /// the animation into it; a later call only loads again.
    void loadLottieJSONImage(const std::string& jsonUrl);
    /// Any thread: on the main queue, a held document shows the animation, a lost one stops it
    /// and clears the title.
    void onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) override;
    /// The vector animation stays on the frame it reached; the GIF stops.
    void stopAnimation();
    /// Shows the vector animation's view and plays it unless it plays already.
    void showJSONAnimation();
    /// Shows the GIF view and starts the GIF unless one runs on it.
    void showGifAnimation();
    /// Takes `title` when it differs from the shown one (none counts as empty); then shows the
    /// animation, or, without, clears the GIF view's image.
    void updateHeaderTitle(const std::optional<std::string>& title, bool isShowAnimation);

private:
    void showAnimation();
};

}  // namespace kavri
