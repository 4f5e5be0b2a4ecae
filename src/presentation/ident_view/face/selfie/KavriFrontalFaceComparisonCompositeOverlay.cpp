/*
 * Builds the frontal selfie step as a composite overlay and removes it once the face-comparison
 * service reaches WAITING_FOR_INPUT or SUCCESS. Each createView() rebuilds the children: the
 * manual capture screen or the face oval, chosen by the SDK configuration, then the abort overlay.
 * It then registers an observer that holds the composite weakly. When the observer receives one of
 * those states, it hops to the main queue and takes the children's views off screen, then asks the
 * presenter to drop the composite. Both cleanup() and the destructor unregister the observer.
 */
#include "presentation/ident_view/face/selfie/KavriFrontalFaceComparisonCompositeOverlay.hpp"

#include "kavri/KavriSDK.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "presentation/KavriTextService.hpp"
#include "presentation/ident_view/base_overlay/KavriAbortOverlay.hpp"
#include "presentation/ident_view/face/selfie/KavriFaceMaskOverlay.hpp"
#include "presentation/ident_view/face/selfie/KavriSelfieTakePictureManualOverlayView.hpp"
#include "services/KavriFaceComparisonService.hpp"

namespace kavri {

// Detaches every child's view first, then asks the presenter to remove the composite itself; a
// composite whose presenter is gone or never set only loses its children's views.
void removeSelfieComposite(KavriCompositeOverlay& composite) {
    for (const auto& child : composite.children()) {
        if (child->view) child->view->removeFromSuperview();
    }
    // shared_from_this() requires the composite to be owned by a shared_ptr when this runs.
    if (auto presenter = composite.presenter.lock())
        presenter->removeOverlay(std::static_pointer_cast<KavriOverlayView>(composite.shared_from_this()));
}

void KavriFrontalFaceComparisonCompositeOverlay::FaceComparisonServiceObserver::update(const ServiceState& key) {
    // Every other state, such as failures or progress, leaves the overlay on screen.
    if (key != ServiceState::WAITING_FOR_INPUT && key != ServiceState::SUCCESS) return;
    // Only the weak pointer is captured, so a composite released before the main queue runs this
    // is simply skipped.
    platform::DispatchQueue::main().async([overlay = overlay] {
        if (auto self = overlay.lock()) removeSelfieComposite(*self);
    });
}

KavriFrontalFaceComparisonCompositeOverlay::KavriFrontalFaceComparisonCompositeOverlay(
    std::shared_ptr<KavriFaceComparisonService> faceComparisonService)
    : KavriCompositeOverlay({}), faceComparisonService(std::move(faceComparisonService)) {}

KavriFrontalFaceComparisonCompositeOverlay::~KavriFrontalFaceComparisonCompositeOverlay() {
    stopObserving();
}

std::shared_ptr<platform::View> KavriFrontalFaceComparisonCompositeOverlay::createView(const platform::Rect& frame) {
    // Emptying the list first keeps a second showing from stacking a second set of children on top
    // of the first.
    removeAllOverlays();
    if (KavriSDK::shared().config().shouldSelfieSelectByUser) {
        addOverlay(std::make_shared<KavriSelfieTakePictureManualOverlayView>(faceComparisonService));
    } else {
        addOverlay(std::make_shared<KavriFaceMaskOverlay>(
            "KAVRI_User_Oval",
            KavriTextService::shared().text(KavriTextService::Keys::kavri_platform_facecomparison_v2_initial), false,
            true));
    }
    addOverlay(std::make_shared<KavriAbortOverlay>());
    auto root = KavriCompositeOverlay::createView(frame);
    // Unregisters the observer of any earlier showing before it is replaced, so the service never
    // keeps two observers for one composite.
    stopObserving();
    serviceObserver = std::make_shared<FaceComparisonServiceObserver>(
        std::static_pointer_cast<KavriFrontalFaceComparisonCompositeOverlay>(shared_from_this()));
    // Without a service nothing is observed, and the composite only leaves through cleanup or its
    // presenter.
    if (faceComparisonService) faceComparisonService->addObserver(serviceObserver);
    return root;
}

void KavriFrontalFaceComparisonCompositeOverlay::cleanup() {
    KavriCompositeOverlay::cleanup();
    stopObserving();
}

void KavriFrontalFaceComparisonCompositeOverlay::stopObserving() {
    // The service is handed the raw pointer to unregister; the shared_ptr member keeps the
    // observer alive until it is replaced or the composite dies.
    if (faceComparisonService && serviceObserver) faceComparisonService->removeObserver(serviceObserver.get());
}

}  // namespace kavri
