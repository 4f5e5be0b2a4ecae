/*
 * Shows the check-mark screen using the base confirmation layout and closes it when the finish
 * service reports STOPPED. onShow registers a fresh observer that holds the overlay weakly.
 * stopObserving removes that observer; onShow, cleanup and the destructor all call it, so repeated
 * shows never stack observers.
 */
#include "screens/ident_view/additional_document/KavriFinishDocumentConfirmationOverlay.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "services/KavriFinishDocumentComponentService.hpp"
#include "services/ServiceStateObserver.hpp"

namespace kavri {

/// Closes the screen when the finish service stops; holds the screen weakly.
class KavriFinishDocumentConfirmationOverlay::ServiceObserver : public ServiceStateObserver {
public:
    explicit ServiceObserver(std::weak_ptr<KavriOverlayView> overlay) : overlay(std::move(overlay)) {}
    void update(const ServiceState& key) override {
        // Every other state is ignored.
        if (key != ServiceState::STOPPED) return;
        // The close is moved onto the main queue because update may arrive on any thread. The weak
        // pointer means an overlay already gone is simply not closed.
        platform::DispatchQueue::main().async([overlay = overlay] {
            if (auto self = overlay.lock()) self->close();
        });
    }

private:
    const std::weak_ptr<KavriOverlayView> overlay;
};

KavriFinishDocumentConfirmationOverlay::KavriFinishDocumentConfirmationOverlay(
    std::shared_ptr<KavriFinishDocumentComponentService> finishDocumentComponentService)
    : finishDocumentComponentService(std::move(finishDocumentComponentService)) {}

KavriFinishDocumentConfirmationOverlay::~KavriFinishDocumentConfirmationOverlay() {
    stopObserving();
}

std::optional<std::string> KavriFinishDocumentConfirmationOverlay::getXibFile(const std::type_info*) const {
    // Asks the base for its layout under the base type, so this subclass reuses the base's
    // check-mark layout.
    return KavriConfirmationOverlay::getXibFile(&typeid(KavriConfirmationOverlay));
}

void KavriFinishDocumentConfirmationOverlay::onShow(const std::shared_ptr<KavriServiceBase>&) {
    // Drops any earlier observer so a second show does not register twice.
    stopObserving();
    if (!finishDocumentComponentService) return;
    // weak_from_this needs the overlay to be owned by a shared_ptr when it is shown.
    serviceObserver = std::make_shared<ServiceObserver>(weak_from_this());
    finishDocumentComponentService->addObserver(serviceObserver);
}

void KavriFinishDocumentConfirmationOverlay::cleanup() {
    KavriConfirmationOverlay::cleanup();
    stopObserving();
}

void KavriFinishDocumentConfirmationOverlay::stopObserving() {
    if (finishDocumentComponentService && serviceObserver)
        finishDocumentComponentService->removeObserver(serviceObserver);
    serviceObserver.reset();
}

}  // namespace kavri
