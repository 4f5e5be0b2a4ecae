#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "screens/ident_view/KavriFlashlightOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriCompositeOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriProgressbarTitleMessageBottomViewOverlay.hpp"
#include "screens/ident_view/tracking/KavriLoadingFollowsTracker.hpp"
#include "screens/ident_view/tracking/KavriStateObserverTrackingCardOverlay.hpp"

namespace kavri {

class KavriSecurityService;
struct KavriTrackingResult;
class KavriTrackingServiceProtocol;

/// The security-feature capture screen: the user tilts the front of the document under the
/// camera while the security service sends tracked frames. Children, bottom to top: the live
/// tracking card on the security service, the bottom card with a progress bar, the torch button
/// and the close button.
///
/// Over its children the screen
/// - cycles two tilt hints, one every 7 s: the hint's bubble over the card for 3 s, a 0.5 s fade,
///   then 3.5 s without bubble; the bottom card's title and message change with each bubble;
/// - refreshes the progress bar once a second from the service's countdown (empty until the
///   countdown starts, then full after the countdown's length);
/// - shows the loading animation while the tracker holds the document.
///
/// Each showing starts one hint cycle at hint 0 and one refresh; clean-up ends both, and a
/// showing also ends those of a showing without clean-up, so a re-shown screen never runs two
/// cycles. Every delayed step and the tracking listener hold the screen weakly. Main queue only,
/// except onTrackerResult.
class KavriSecurityCompositeOverlay : public KavriCompositeOverlay {
public:
    /// The tracking service whose results show and hide the loading animation; the
    /// orchestrator's unless a test gives another.
    using TrackingSource = KavriLoadingFollowsTracker::TrackingSource;

    static constexpr double HINT_VISIBLE_SECONDS = 3.0;
    static constexpr double HINT_HIDDEN_SECONDS = 4.0;
    static constexpr double HINT_FADE_SECONDS = 0.5;
    static constexpr double PROGRESS_REFRESH_SECONDS = 1.0;

    explicit KavriSecurityCompositeOverlay(std::shared_ptr<KavriSecurityService> securityService,
                                           TrackingSource tracking = nullptr,
                                           KavriFlashlightOverlay::CameraSource camera = nullptr);
    ~KavriSecurityCompositeOverlay() override;

    const std::shared_ptr<KavriSecurityService> securityService;
    /// The tracking card; the bubble of the hints is drawn over its cut-out.
    const std::shared_ptr<KavriStateObserverTrackingCardOverlay> trackingFrameOverlay;
    const std::shared_ptr<KavriProgressbarTitleMessageBottomViewOverlay> infoBottomOverlay;

    /// The hint texts, filled by every createView(); index i of the three lists is one hint.
    std::vector<std::string> bubbleMessages;
    std::vector<std::string> titleMessages;
    std::vector<std::string> bodyMessages;
    size_t currentHintMessageIndex = 0;
    /// True from a showing to its clean-up, while the bar refreshes itself.
    bool isShowingProgressBar = false;

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override;
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void cleanup() override;

    /// Sets the bar from the service's countdown and refreshes it again a second later.
    void showProgressInfo();
    /// Any thread: moves to the main queue and there shows the loading animation while the
    /// tracker holds the document, and hides it otherwise.
    void onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result);
    /// Shows the current hint and fades it out 3 s later.
    void showHintMessage();
    /// Fades the bubble, moves to the next hint and shows it 4 s later.
    void moveToNextHintMessage();

private:
    /// Runs `step` on the screen after `delay` when it still exists and the showing that asked
    /// for it has not ended.
    void afterDelay(double delay, void (KavriSecurityCompositeOverlay::*step)());

    KavriLoadingFollowsTracker loadingFollowsTracker;
    /// Counts showings and clean-ups; a delayed step runs only while it is unchanged.
    uint64_t showingGeneration = 0;
};

}  // namespace kavri
