/*
 * Builds and drives the user-taken selfie capture screen. createView() records analytics, starts a
 * timed event, fills the card, adds an animated capture button and makes a fresh weakly bound
 * observer. A tap registers that observer with the face-comparison service and asks for a picture.
 * followServiceState() then closes the screen on WAITING_FOR_INPUT. cleanup() ends the timed event
 * and, like the destructor, unregisters the observer.
 */
#include "screens/ident_view/face/selfie/KavriSelfieTakePictureManualOverlayView.hpp"

#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/KavriRoundedBottomView.hpp"
#include "services/KavriFaceComparisonService.hpp"
#include "services/KavriTelvane.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

namespace {

// startEvent() in createView() and endEvent() in cleanup() use this one name, so the two calls
// pair up.
constexpr const char* captureTimedEvent = "TS_Manual_Selfie capture Screen";

}  // namespace

void KavriSelfieTakePictureManualOverlayView::followServiceState(ServiceState state) {
    // Every other state is ignored and the screen stays.
    if (state == ServiceState::WAITING_FOR_INPUT) close();
}

KavriSelfieTakePictureManualOverlayView::KavriSelfieTakePictureManualOverlayView(
    std::shared_ptr<KavriFaceComparisonService> faceComparisonService)
    : faceComparisonService(std::move(faceComparisonService)) {}

std::shared_ptr<platform::View> KavriSelfieTakePictureManualOverlayView::createView(const platform::Rect& frame) {
    auto root = KavriSelfieBaseManualOverlayView::createView(frame);
    if (!root) return root;
    KavriTelvane::shared().recordEvent("Manual_Selfie_Capture screen shown");
    KavriTelvane::shared().startEvent(captureTimedEvent);
    const auto& texts = KavriTextService::shared();
    using Keys = KavriTextService::Keys;
    selfieBottomView->setTitle(texts.text(Keys::kavri_platform_selfie_manual_capture_title));
    selfieBottomView->setMessage(texts.text(Keys::kavri_platform_selfie_manual_capture_message));

    captureButton = KavriLottieButton::createNewButton(
        KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_capture_iamge_animationUrl_button).value_or(""));
    OverlayLayouts::connect(*captureButton, *this, &KavriSelfieTakePictureManualOverlayView::onTappedCaptureButton);
    // The button is added as a square of the card's fixed square size.
    selfieBottomView->addSquareViewAtBottom(captureButton, KavriRoundedBottomView::SUBVIEW_BOTTOM_SQUARE_SIZE);
    captureButton->isAccessibilityElement = true;
    captureButton->accessibilityTraits |= platform::traitButton;
    const auto label = texts.text(Keys::kavri_platform_label_capture);
    // A label that contains captureKey is taken as the key fallback and replaced by the literal
    // "Capture"; any other label is used as it is.
    captureButton->accessibilityLabel = label.find(captureKey) == std::string::npos ? label : "Capture";

    // The previous build's observer is unregistered before it is replaced, because stopObserving()
    // removes only the current one.
    stopObserving();
    serviceObserver = std::make_shared<FaceComparisonServiceObserver>(
        std::static_pointer_cast<KavriSelfieTakePictureManualOverlayView>(shared_from_this()));
    return root;
}

void KavriSelfieTakePictureManualOverlayView::onTappedCaptureButton(platform::Object*) {
    // The observer is registered before takePicture(), so a state reported during that call
    // reaches the screen.
    if (faceComparisonService && serviceObserver) faceComparisonService->addObserver(serviceObserver);
    KavriTelvane::shared().recordEvent("Manual_Selfie_Capture_Capture button");
    if (faceComparisonService) faceComparisonService->takePicture();
}

void KavriSelfieTakePictureManualOverlayView::cleanup() {
    KavriSelfieBaseManualOverlayView::cleanup();
    // This ends the timing started in createView().
    KavriTelvane::shared().endEvent(captureTimedEvent);
    stopObserving();
}

KavriSelfieTakePictureManualOverlayView::~KavriSelfieTakePictureManualOverlayView() {
    stopObserving();
}

void KavriSelfieTakePictureManualOverlayView::stopObserving() {
    if (faceComparisonService && serviceObserver) faceComparisonService->removeObserver(serviceObserver.get());
}

}  // namespace kavri
