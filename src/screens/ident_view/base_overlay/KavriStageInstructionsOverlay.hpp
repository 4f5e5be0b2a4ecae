#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Label.hpp"
#include "platform/ui/TextView.hpp"
#include "screens/components/AnimatedImage.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"

namespace kavri {

/// The earlier full-screen instruction stage: a card with a title, an image sequence, the
/// instruction text and a start button. Shown, it asks its step service to prepare the step and
/// starts the images; the start button sends the step's request and slides the stage away, or,
/// with the channel down, disables itself and shows the no-connection popup. Kept for hosts of
/// the older screens; the state-to-overlay table does not show it.
class KavriStageInstructionsOverlay : public KavriOverlayView {
public:
    /// The card's colour (RGB).
    const uint64_t BACKGROUND_COLOR = 0xFFFFFF;
    /// How long the stage was meant to stay; nothing reads it.
    const double EXPOSURE_IN_SECONDS = 3.0;

    KavriStageInstructionsOverlay(std::vector<std::string> images, std::string title, std::string instructions,
                                  std::string action);

    // Outlets of the layout.
    std::weak_ptr<platform::Label> titleLabel;
    std::weak_ptr<platform::View> contentView;
    std::weak_ptr<KavriPrimaryButton> buttonStart;
    std::weak_ptr<AnimatedImage> imageView;
    std::weak_ptr<platform::TextView> textInstructions;

    const std::string instructions;
    /// Bundle image names, shown in turn.
    const std::vector<std::string> images;
    const std::string action;
    const std::string title;
    std::shared_ptr<KavriServiceBase> calledService;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    /// The button follows the connection: enabled at alpha 1 when up, disabled at 0.3 when down.
    void onNetworkStatusChanged(bool status) override;

    void onStart(platform::Object* sender);
    void proceed();
};

}  // namespace kavri
