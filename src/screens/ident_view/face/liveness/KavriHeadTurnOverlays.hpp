#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/Timer.hpp"
#include "screens/ident_view/base_overlay/KavriCompositeOverlay.hpp"
#include "screens/ident_view/base_view/KavriMessageBottomView.hpp"
#include "screens/ident_view/face/liveness/KavriBaseFaceWithDotAndBottomViewOverlay.hpp"
#include "services/ServiceStateObserver.hpp"

namespace kavri {

class KavriLivenessDetectionService;

/// Before a head turn: the turn's instruction with the arrow, and the eyes-focus hint; half-way
/// through its display time the stop sign and the turn hint. The half-way timer ends at clean-up
/// and at the next showing. Main queue only.
class KavriPrepareLivenessFaceMaskViewV2Overlay : public KavriBaseFaceWithDotAndBottomViewOverlay {
public:
    KavriPrepareLivenessFaceMaskViewV2Overlay(LivenessOrientation livenessOrientation, double displayTime);
    ~KavriPrepareLivenessFaceMaskViewV2Overlay() override;

    const LivenessOrientation orientation;
    /// Seconds the screen stays up.
    const double displayTime;

    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void cleanup() override;
    /// The stop sign on the card and the hint to turn the head.
    void showStopSignInfo();

private:
    void stopHintTimer();
    std::shared_ptr<platform::Timer> hintTimer_;
};

/// During a head turn: the waiting message, the arrow of the turn and the loading animation.
class KavriLivenessFaceMaskViewV2Overlay : public KavriBaseFaceWithDotAndBottomViewOverlay {
public:
    explicit KavriLivenessFaceMaskViewV2Overlay(LivenessOrientation livenessOrientation)
        : livenessOrientation(livenessOrientation) {}

    const LivenessOrientation livenessOrientation;

    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
};

/// The head-turn capture screen with the close button. It follows the liveness service while
/// shown; at SUCCESS it leaves, but not before MIN_DISPLAY_TIME_IN_MILLISECONDS after it was
/// shown, so the turn can be seen. The removal always runs on the main queue, and a removal
/// still waiting when the screen is cleaned up or shown again does nothing.
class KavriLivenessCompositeOverlay : public KavriCompositeOverlay {
public:
    /// Follows the service for its composite, which it holds weakly.
    class ServiceObserver : public ServiceStateObserver, public std::enable_shared_from_this<ServiceObserver> {
    public:
        explicit ServiceObserver(std::weak_ptr<KavriLivenessCompositeOverlay> overlay) : overlay(std::move(overlay)) {}
        /// Any thread, under the service's lock: only schedules work on the main queue.
        void update(const ServiceState& key) override;

        const std::weak_ptr<KavriLivenessCompositeOverlay> overlay;
    };

    static constexpr uint64_t MIN_DISPLAY_TIME_IN_MILLISECONDS = 3000;

    KavriLivenessCompositeOverlay(std::shared_ptr<KavriLivenessDetectionService> livenessDetectionService,
                                  LivenessOrientation livenessOrientation);

    const std::shared_ptr<KavriLivenessDetectionService> livenessDetectionService;
    std::shared_ptr<ServiceObserver> serviceObserver;
    /// Wall-clock milliseconds since 1970 of the last showing.
    uint64_t initialStartTimestamp = 0;

    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void cleanup() override;

    /// How long to wait before leaving when SUCCESS comes at wall-clock `nowMillis`: what is left
    /// of the minimum display time; 0 once it has passed. A clock that went back counts as no
    /// time elapsed.
    uint64_t remainingDisplayMillis(uint64_t nowMillis) const;
};

/// After a head turn: the oval outlined, the success card and the check mark.
class KavriLivenessSuccessViewOverlay : public KavriBaseFaceWithBottomViewOverlay<KavriSuccessMessageBottomView> {
public:
    explicit KavriLivenessSuccessViewOverlay(std::optional<std::string> message) : message(std::move(message)) {}

    std::optional<std::string> message;

    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
};

}  // namespace kavri
