#pragma once

#include <memory>
#include <optional>
#include <string>

#include "networking/websockets/core/SessionState.hpp"
#include "screens/components/KavriLottieButton.hpp"
#include "screens/ident_view/base_overlay/KavriBaseCardWithBottomViewOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriCompositeOverlay.hpp"
#include "screens/ident_view/base_view/KavriTitleMessageBottomView.hpp"

namespace kavri {

class KavriManualClassificationService;
class KavriOCRService;
class KavriSegmentationService;

/// The capture screen of one document side: the card with its hole and a title and message
/// below, the close button and the torch button. When the user takes the picture (the
/// segmentation service's manual mode) the bottom card holds the shutter, which asks the
/// service for a still; the service then moves on to the review. Paper documents get a square
/// hole. Main queue only.
class KavriSegmentationCompositeOverlay : public KavriCompositeOverlay {
public:
    using CardOverlay = KavriBaseCardWithBottomViewOverlay<KavriTitleMessageBottomView>;

    /// `sessionState`: FRONT_SEGMENTATION or BACK_SEGMENTATION.
    KavriSegmentationCompositeOverlay(std::shared_ptr<KavriSegmentationService> segmentationService,
                                      std::shared_ptr<KavriOCRService> ocrService,
                                      std::shared_ptr<KavriManualClassificationService> manualClassificationService,
                                      SessionState sessionState, std::optional<std::string> title,
                                      std::optional<std::string> message);

    const std::shared_ptr<CardOverlay> cardOverlay;
    const std::optional<std::string> title;
    const std::optional<std::string> message;
    /// Read for the document number of the last reading: a second document has its own title.
    const std::shared_ptr<KavriOCRService> ocrService;
    const SessionState sessionState;
    const std::shared_ptr<KavriManualClassificationService> manualClassificationService;
    const std::shared_ptr<KavriSegmentationService> segmentationService;
    /// The shutter of the current view; none in automatic mode.
    std::shared_ptr<KavriLottieButton> captureButton;
    /// Part of every untranslated capture label key: such a label is not read out.
    const std::string captureKey = "_label_capture";

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    /// Also disconnects the shutter, so a late tap on a screen that left takes no picture.
    void cleanup() override;

    /// The shutter's action: asks the service for one still.
    void onTappedCaptureButton(platform::Object* sender);

private:
    bool isBackSide() const { return sessionState == SessionState::BACK_SEGMENTATION; }
    void makeCaptureButton();
    void applyTexts();
};

}  // namespace kavri
