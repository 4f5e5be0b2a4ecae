#pragma once

#include <memory>

#include "platform/ui/ImageView.hpp"
#include "screens/ident_view/base_overlay/KavriBaseCardWithBottomViewOverlay.hpp"
#include "screens/ident_view/segmentation/KavriPreviewDocMessageBottomView.hpp"

namespace kavri {

class KavriCaptureServiceProtocol;
class KavriManualClassificationService;
class KavriSegmentationService;

/// The still the user took, over the whole screen behind the card mask, with a bottom card to
/// retake it or continue with it. The torch goes off while the still is shown; a retake restores
/// the state it had.
///
/// Review mode (`isOnlyUsedForClassification` false) serves the segmentation step's review:
/// retake returns to the capture screen, continue sends the still, and the continue button
/// follows the connection (disabled and dimmed while it is down, the retake link untouched). Display-only mode shows
/// the same still with both controls disabled under the loading animation while a later step works with it; its
/// controls only record their analytics events. Main queue only.
class KavriPreviewCardViewOverlay : public KavriBaseCardWithBottomViewOverlay<KavriPreviewDocMessageBottomView> {
public:
    KavriPreviewCardViewOverlay(std::shared_ptr<KavriSegmentationService> segmentationService,
                                bool isOnlyUsedForClassification,
                                std::shared_ptr<KavriManualClassificationService> manualClassificationService);

    /// Holds the still (lastImage()) and takes the retake and the continue.
    const std::shared_ptr<KavriSegmentationService> segmentationService;
    const bool isOnlyUsedForClassification;
    /// Read for the chosen document type: paper documents get a square hole.
    const std::shared_ptr<KavriManualClassificationService> manualClassificationService;
    /// The torch state found at the last showing.
    bool flashlightActiveBefore = false;
    /// The still's view of the current root view.
    std::weak_ptr<platform::ImageView> previewImageView;

    /// Connects the bottom card's continue button and retake link to this card.
    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void onNetworkStatusChanged(bool status) override;

    void onTappedRetakeButton(platform::Object* sender);
    void onTappedContinueButton(platform::Object* sender);
    /// Puts the still (or an empty image view without one) behind everything else of the root
    /// view, filling it.
    void showPreviewImage();

private:
    std::shared_ptr<KavriCaptureServiceProtocol> camera() const;
    void setContinueEnabled(bool enabled);
    void setControlsEnabled(bool enabled);
};

}  // namespace kavri
