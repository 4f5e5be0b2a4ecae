#pragma once

#include <memory>
#include <string>

#include "networking/websockets/core/SessionState.hpp"
#include "screens/ident_view/base_overlay/KavriCompositeOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriTitleMessageBottomViewOverlay.hpp"
#include "screens/ident_view/tracking/KavriLoadingFollowsTracker.hpp"
#include "services/system/KavriTrackingService.hpp"

namespace kavri {

class KavriManualClassificationService;
class KavriOCRService;
class KavriPreviewCardViewOverlay;
class KavriStateObserverTrackingCardOverlay;

/// The screen while one side of the document is read. With the user choosing the picture it shows
/// the kept still on the preview card (display only) and the close button; otherwise the live
/// tracking card on the reading service, the instruction card at the bottom, the torch and the
/// close button, with the loading indicator up while the tracker holds the document.
///
/// Made once per side; each showing picks its mode anew. Tracker results arrive on the tracking
/// thread and are handed to the main queue with the screen held weakly.
class KavriOCRCompositeOverlay : public KavriCompositeOverlay, public KavriTrackingServiceListener {
public:
    using TrackingSource = KavriLoadingFollowsTracker::TrackingSource;

    KavriOCRCompositeOverlay(std::shared_ptr<KavriOCRService> ocrService,
                             std::shared_ptr<KavriManualClassificationService> manualClassificationService,
                             SessionState sessionState, std::string title, std::string message,
                             TrackingSource tracking = nullptr);

    const std::shared_ptr<KavriOCRService> ocrService;
    const std::shared_ptr<KavriStateObserverTrackingCardOverlay> trackingFrameOverlay;
    const std::shared_ptr<KavriTitleMessageBottomViewOverlay> ocrUserInstructionsOverlay;
    /// FRONT_OCR or BACK_OCR.
    const SessionState sessionState;
    const std::shared_ptr<KavriManualClassificationService> manualClassificationService;
    const std::shared_ptr<KavriPreviewCardViewOverlay> previewCardViewOverlay;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void cleanup() override;
    void onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) override;

private:
    /// The user takes the picture: the preview card instead of the live card.
    bool isUserSelected() const;

    KavriLoadingFollowsTracker loadingFollowsTracker;
};

}  // namespace kavri
