#pragma once

#include <memory>
#include <optional>
#include <string>

#include "screens/ident_view/older/KavriNewUserInstructionsOverlay.hpp"
#include "screens/ident_view/older/KavriSecurityHeaderInstrucitonOverlay.hpp"
#include "screens/ident_view/tracking/KavriWeakTrackingListening.hpp"
#include "services/system/KavriTrackingService.hpp"

namespace kavri {

class KavriSecurityService;

/// The banner of the security-feature step, with a countdown bar of the service's countdown
/// length. The first held document after each showing arms the service's countdown and starts
/// the bar; while the bar is visible its progress picks the header's tilting hint (start below a
/// third, continue from a third, keep tilting from two thirds). A lost document hides the bar and
/// puts the header's initial title back, but the countdown runs on; a full bar ends the
/// service's countdown and closes the banner. SUCCESS and FAILURE of the service act as on every
/// banner of a step.
///
/// It listens to the tracker from createView() and observes the service from onShow(), until
/// cleanup() or its destruction, through objects that hold it weakly. The header is held weakly.
class KavriNewSecurityUserInstructionsOverlay : public KavriNewUserInstructionsOverlay,
                                                public KavriTrackingServiceListener {
public:
    using TrackingSource = KavriWeakTrackingListening::TrackingSource;

    /// `tracking` is the orchestrator's tracking service unless a test gives another.
    KavriNewSecurityUserInstructionsOverlay(std::shared_ptr<KavriSecurityService> securityService,
                                            std::shared_ptr<KavriSecurityHeaderInstrucitonOverlay> headerOverlay,
                                            TrackingSource tracking = nullptr);

    const std::shared_ptr<KavriSecurityService> securityService;
    /// The countdown was armed since the last showing.
    bool isTimerStarted = false;
    std::weak_ptr<KavriSecurityHeaderInstrucitonOverlay> headerOverlay;

    /// The layout of the banner base.
    std::optional<std::string> getXibFile(const std::type_info* from = nullptr) const override;
    /// The card's texts, and a bar lasting the service's countdown (its total process time).
    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    /// Sweep, initial header title, observing the security service (not `service`).
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void cleanup() override;

    /// The header's hint for the bar's progress.
    void onProgressBarUpdated(float progress, float max) override;
    /// Ends the service's countdown.
    void onCountedDown() override;
    /// Any thread: applied on the main queue; nothing once the card shows success.
    void onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) override;

private:
    void apply(bool held);
    void setHeaderTitle(const std::string& title, bool isShowAnimation);

    KavriWeakTrackingListening trackerListening;
};

}  // namespace kavri
