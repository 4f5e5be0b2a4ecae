#pragma once

#include <memory>

#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/LayoutConstraint.hpp"
#include "screens/components/AnimatedImage.hpp"
#include "screens/components/KavriGhostButton.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"

namespace kavri {

class KavriDocumentImageConfirmationService;
class KavriStartDocumentComponentService;

/// The earlier confirmation of an additional document's photo: the photo, an instruction and two
/// buttons, retake and proceed, that reject or confirm it while the channel is up (a cover with
/// the loading animation stays over the screen once a decision is sent). Without the channel a
/// tap sends nothing, dims both buttons and shows the no-connection popup; the buttons follow the
/// connection. Both buttons are as high as the taller title needs, at least 30 points. Not in
/// the presenter's table. Main queue only.
class KavriDocumentImageConfirmationOverlay : public KavriOverlayView {
public:
    KavriDocumentImageConfirmationOverlay(
        std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService,
        std::shared_ptr<KavriDocumentImageConfirmationService> documentImageConfirmationService);

    // Outlets.
    std::weak_ptr<platform::Label> contentLabel;
    std::weak_ptr<platform::ImageView> previewImage;
    std::weak_ptr<KavriGhostButton> retryButton;
    std::weak_ptr<KavriPrimaryButton> continueButton;
    std::weak_ptr<platform::View> overlayView;
    std::weak_ptr<AnimatedImage> imageProgress;
    std::shared_ptr<platform::LayoutConstraint> buttonHeightConstraint;

    const std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService;
    const std::shared_ptr<KavriDocumentImageConfirmationService> documentImageConfirmationService;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void onNetworkStatusChanged(bool status) override;

    void didTapRetryButton();
    void didTapContinueButton();
    /// Both buttons enabled at alpha 1, or disabled at 0.3.
    void setEnabledState(bool enabledState);
    /// Gives both buttons the height their titles need (at least 30 points).
    void adjustLayoutOfButtons();

private:
    /// Shows the cover and sends `decision` while the channel is up; else the no-connection path.
    void decide(void (KavriDocumentImageConfirmationService::*decision)());
};

}  // namespace kavri
