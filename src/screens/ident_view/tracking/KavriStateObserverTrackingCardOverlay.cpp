/*
 * Binds a tracking card to one step service. Each showing replaces the card's observer on that
 * service. When the service reports SUCCESS, the observer hops to the main queue and freezes the
 * card through setAllCornerColor with every corner in the confirmation colour. cleanup() and the
 * destructor take the observer off.
 */
#include "screens/ident_view/tracking/KavriStateObserverTrackingCardOverlay.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "services/KavriServiceBase.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {

void KavriStateObserverTrackingCardOverlay::ServiceObserver::update(const ServiceState& key) {
    platform::DispatchQueue::main().async([weakSelf = weak_from_this(), key] {
        auto self = weakSelf.lock();
        // Other states are dropped; the observer only freezes and never unfreezes.
        if (!self || key != ServiceState::SUCCESS) return;
        if (auto card = self->overlay.lock())
            card->setAllCornerColor(KavriStyle::color(KavriStyle::Color::Confirmation));
    });
}

KavriStateObserverTrackingCardOverlay::KavriStateObserverTrackingCardOverlay(
    std::shared_ptr<KavriServiceBase> serviceBase, bool isBubbleMessageHiddenWhenPhoneStill, Sources sources)
    : KavriTrackingCardOverlay(isBubbleMessageHiddenWhenPhoneStill, std::move(sources)),
      serviceBase(std::move(serviceBase)) {}

KavriStateObserverTrackingCardOverlay::~KavriStateObserverTrackingCardOverlay() {
    if (serviceBase && serviceObserver) serviceBase->removeObserver(serviceObserver.get());
}

void KavriStateObserverTrackingCardOverlay::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    KavriTrackingCardOverlay::onShow(service);
    borderColor = KavriStyle::color(KavriStyle::Color::Primary_Tracking);
    // Removes the observer of an earlier showing, so the service does not hold two for one card.
    if (serviceBase && serviceObserver) serviceBase->removeObserver(serviceObserver);
    // shared_from_this yields a base pointer; it is cast up to KavriOverlayView and then down to
    // this class so the observer can hold the card weakly.
    serviceObserver = std::make_shared<ServiceObserver>(std::static_pointer_cast<KavriStateObserverTrackingCardOverlay>(
        std::static_pointer_cast<KavriOverlayView>(shared_from_this())));
    if (serviceBase) serviceBase->addObserver(serviceObserver);
}

void KavriStateObserverTrackingCardOverlay::cleanup() {
    KavriTrackingCardOverlay::cleanup();
    if (serviceBase && serviceObserver) serviceBase->removeObserver(serviceObserver);
    serviceObserver = nullptr;
}

}  // namespace kavri
