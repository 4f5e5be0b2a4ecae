#pragma once

#include <memory>

#include "screens/ident_view/tracking/KavriTrackingCardOverlay.hpp"
#include "services/ServiceStateObserver.hpp"

namespace kavri {

class KavriServiceBase;

/// A tracking card bound to one step service: when that service reaches SUCCESS, all corners
/// light in the confirmation colour and the card stops following the tracker.
class KavriStateObserverTrackingCardOverlay : public KavriTrackingCardOverlay {
public:
    /// Follows `serviceBase`'s states from the main queue; holds its card weakly.
    class ServiceObserver : public ServiceStateObserver, public std::enable_shared_from_this<ServiceObserver> {
    public:
        explicit ServiceObserver(std::weak_ptr<KavriStateObserverTrackingCardOverlay> overlay)
            : overlay(std::move(overlay)) {}
        const std::weak_ptr<KavriStateObserverTrackingCardOverlay> overlay;
        /// On the service's thread: hands the state to the main queue, holding itself weakly.
        void update(const ServiceState& key) override;
    };

    KavriStateObserverTrackingCardOverlay(std::shared_ptr<KavriServiceBase> serviceBase,
                                          bool isBubbleMessageHiddenWhenPhoneStill, Sources sources = {});
    ~KavriStateObserverTrackingCardOverlay() override;

    /// The service whose success freezes the card (not the one onShow is given).
    const std::shared_ptr<KavriServiceBase> serviceBase;
    /// The observer of the current showing.
    std::shared_ptr<ServiceObserver> serviceObserver;

    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void cleanup() override;
};

}  // namespace kavri
