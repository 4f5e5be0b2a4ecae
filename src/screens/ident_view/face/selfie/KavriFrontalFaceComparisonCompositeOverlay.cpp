/*
 * Builds selfie composites that rebuild their children at each createView and then watch the
 * face-comparison service. createView empties the child list, lets the subclass add children,
 * builds the views and replaces any earlier observer with a new one. When the service reaches
 * waiting-for-input or success, followServiceState removes the children's views and asks the
 * presenter, if any, to drop the composite. The observer is removed at clean-up and at
 * destruction. The frontal subclass picks the manual capture screen or the face oval from the
 * configuration, always followed by the close control.
 */
#include "screens/ident_view/face/selfie/KavriFrontalFaceComparisonCompositeOverlay.hpp"

#include "kavri/KavriSDK.hpp"
#include "screens/ident_view/base_overlay/KavriAbortOverlay.hpp"
#include "screens/ident_view/face/selfie/KavriFaceMaskOverlay.hpp"
#include "screens/ident_view/face/selfie/KavriSelfieTakePictureManualOverlayView.hpp"
#include "services/KavriFaceComparisonService.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

// Starts with no children; they are added only in createView.
KavriFaceComparisonFollowingComposite::KavriFaceComparisonFollowingComposite(
    std::shared_ptr<KavriFaceComparisonService> faceComparisonService)
    : KavriCompositeOverlay({}), faceComparisonService(std::move(faceComparisonService)) {}

// Removing the observer here covers an overlay that is destroyed without cleanup.
KavriFaceComparisonFollowingComposite::~KavriFaceComparisonFollowingComposite() {
    stopObserving();
}

std::shared_ptr<platform::View> KavriFaceComparisonFollowingComposite::createView(const platform::Rect& frame) {
    // Emptying first keeps a second createView from stacking a second set of children.
    removeAllOverlays();
    addChildren();
    auto root = KavriCompositeOverlay::createView(frame);
    // Any observer from an earlier showing is removed before a new one replaces it, so the service
    // is left with at most one observer from this composite.
    stopObserving();
    serviceObserver = std::make_shared<FaceComparisonServiceObserver>(
        std::static_pointer_cast<KavriFaceComparisonFollowingComposite>(shared_from_this()));
    if (faceComparisonService) faceComparisonService->addObserver(serviceObserver);
    return root;
}

void KavriFaceComparisonFollowingComposite::cleanup() {
    KavriCompositeOverlay::cleanup();
    stopObserving();
}

void KavriFaceComparisonFollowingComposite::followServiceState(ServiceState state) {
    // Every other state leaves the composite on screen.
    if (state != ServiceState::WAITING_FOR_INPUT && state != ServiceState::SUCCESS) return;
    for (const auto& child : children()) {
        if (child->view) child->view->removeFromSuperview();
    }
    // A nested composite has no presenter, so only its children's views are removed.
    if (auto registeredWith = presenter.lock()) registeredWith->removeOverlay(shared_from_this());
}

void KavriFaceComparisonFollowingComposite::stopObserving() {
    // Does nothing before the first createView, when there is no observer yet.
    if (faceComparisonService && serviceObserver) faceComparisonService->removeObserver(serviceObserver.get());
}

void KavriFrontalFaceComparisonCompositeOverlay::addChildren() {
    if (KavriSDK::shared().config().shouldSelfieSelectByUser) {
        addOverlay(std::make_shared<KavriSelfieTakePictureManualOverlayView>(faceComparisonService));
    } else {
        addOverlay(std::make_shared<KavriFaceMaskOverlay>(
            "KAVRI_User_Oval",
            KavriTextService::shared().text(KavriTextService::Keys::kavri_platform_facecomparison_v2_initial), false,
            true));
    }
    // The close control is added last on both roads.
    addOverlay(std::make_shared<KavriAbortOverlay>());
}

}  // namespace kavri
