#pragma once

#include <memory>
#include <string>

#include "screens/ident_view/older/KavriNewUserInstructionsOverlay.hpp"
#include "screens/ident_view/tracking/KavriWeakTrackingListening.hpp"
#include "services/system/KavriTrackingService.hpp"

namespace kavri {

class KavriOCRService;

/// The banner of the document reading step. It follows the tracker (highlighted while the
/// document is not held, processing while it is) and the reading service (success, then closed;
/// closed on failure). Without a progress duration the card sweeps while the banner is shown.
///
/// It listens to the tracker from createView() and observes the reading service from onShow(),
/// both until cleanup() or its destruction, through objects that hold it weakly; tracker results
/// and states are applied on the main queue.
class KavriNewOCRUserInstructionsOverlay : public KavriNewUserInstructionsOverlay, public KavriTrackingServiceListener {
public:
    using TrackingSource = KavriWeakTrackingListening::TrackingSource;

    /// The highlighted state shows `normalText` too. `tracking` is the orchestrator's tracking
    /// service unless a test gives another.
    KavriNewOCRUserInstructionsOverlay(std::shared_ptr<KavriOCRService> ocrService, std::string normalText,
                                       std::string processingText, std::string successText,
                                       TrackingSource tracking = nullptr);

    const std::shared_ptr<KavriOCRService> ocrService;

    /// The layout of the banner base.
    std::optional<std::string> getXibFile(const std::type_info* from = nullptr) const override;
    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    /// Starts the sweep and observes the reading service (not `service`).
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void cleanup() override;

    /// Any thread: on the main queue, processing while the document is held, highlighted when
    /// not; nothing once the card shows success.
    void onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) override;

private:
    KavriWeakTrackingListening trackerListening;
};

}  // namespace kavri
