/*
 * Builds and drives the review of a user-taken selfie. createView() builds the card with a
 * redo/keep action pair, puts the service's last still behind the mask and makes a fresh observer
 * bound weakly to this screen. That observer is registered with the service only on a keep tap.
 * From then on followServiceState() maps each state to enabled buttons, disabled buttons or
 * close(). cleanup() and the destructor both unregister the current observer, so a screen that is
 * cleaned up or destroyed stops hearing from the service.
 */
#include "screens/ident_view/face/selfie/KavriSelfiePreviewManualOverlayView.hpp"

#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/KavriRoundedBottomView.hpp"
#include "services/KavriFaceComparisonService.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

KavriSelfiePreviewManualOverlayView::KavriSelfiePreviewManualOverlayView(
    std::shared_ptr<KavriFaceComparisonService> faceComparisonService, bool isShowLoading)
    : faceComparisonService(std::move(faceComparisonService)), isShowLoading(isShowLoading) {}

KavriSelfiePreviewManualOverlayView::~KavriSelfiePreviewManualOverlayView() {
    stopObserving();
}

std::shared_ptr<platform::View> KavriSelfiePreviewManualOverlayView::createView(const platform::Rect& frame) {
    auto root = KavriSelfieBaseManualOverlayView::createView(frame);
    if (!root) return root;
    const auto& texts = KavriTextService::shared();
    using Keys = KavriTextService::Keys;
    // A new action pair is made on each build; its first button is redo and its second is keep.
    bottomActionsView = KavriBaseView::make<KavriTwoBottomActionsView>(platform::Rect{});
    bottomActionsView->setFirstButtonTitle(texts.text(Keys::kavri_platform_selfie_manual_preview_redoButton));
    bottomActionsView->setSecondButtonTitle(texts.text(Keys::kavri_platform_selfie_manual_preview_yesButton));
    selfieBottomView->setTitle(texts.text(Keys::kavri_platform_selfie_manual_preview_title));
    selfieBottomView->setMessage(texts.text(Keys::kavri_platform_selfie_manual_preview_message));
    selfieBottomView->addViewAtBottom(bottomActionsView, KavriRoundedBottomView::SUBVIEW_BOTTOM_HEIGHT);
    // Each button is wired only if the action view made it.
    if (bottomActionsView->firstButton)
        OverlayLayouts::connect(*bottomActionsView->firstButton, *this,
                                &KavriSelfiePreviewManualOverlayView::onTappedRedoButton);
    if (bottomActionsView->secondButton)
        OverlayLayouts::connect(*bottomActionsView->secondButton, *this,
                                &KavriSelfiePreviewManualOverlayView::onTappedKeepPhotoButton);

    // The previous build's observer is unregistered before it is replaced, because stopObserving()
    // later removes only the one held at that time.
    stopObserving();
    // shared_from_this() needs the screen to be owned by a shared_ptr already; the observer keeps
    // only a weak hold on it.
    serviceObserver = std::make_shared<FaceComparisonServiceObserver>(
        std::static_pointer_cast<KavriSelfiePreviewManualOverlayView>(shared_from_this()));
    // Without a service, imageOf() is handed an empty still.
    addPreviewImage(imageOf(faceComparisonService ? faceComparisonService->lastImage() : nullptr));
    // Starting busy: the loading animation shows and both buttons are disabled from the start.
    if (isShowLoading) {
        showDefaultLoading();
        setButtonsEnabled(false);
    }
    return root;
}

void KavriSelfiePreviewManualOverlayView::onTappedRedoButton(platform::Object*) {
    // Redo drops the picture through the service, then closes whether or not a service exists.
    if (faceComparisonService) faceComparisonService->retakePicture();
    close();
}

void KavriSelfiePreviewManualOverlayView::onTappedKeepPhotoButton(platform::Object*) {
    showDefaultLoading();
    setButtonsEnabled(false);
    if (!faceComparisonService) return;
    // The observer is added before keepPicture(), so a state the service reports during that call
    // already reaches the screen.
    if (serviceObserver) faceComparisonService->addObserver(serviceObserver);
    faceComparisonService->keepPicture();
}

void KavriSelfiePreviewManualOverlayView::followServiceState(ServiceState state) {
    switch (state) {
        // The picture waits for review again, so the user gets the buttons back.
        case ServiceState::WAITING_FOR_INPUT: setButtonsEnabled(true); return;
        case ServiceState::STOPPED:
        // These two states keep the screen with both buttons disabled.
        case ServiceState::RESPONSE_RECEIVED: setButtonsEnabled(false); return;
        case ServiceState::STARTED:
            // The comparison that follows a verified picture: the screen stays until its verdict.
            if (faceComparisonService && faceComparisonService->sessionState() == SessionState::FACE_COMPARISON) {
                setButtonsEnabled(false);
                return;
            }
            break;
        default: break;
    }
    // Every other state, and STARTED outside the face-comparison session state, closes the screen.
    close();
}

void KavriSelfiePreviewManualOverlayView::setButtonsEnabled(bool enabled) {
    // This does nothing before createView() has made the action view, or for a button it lacks.
    if (!bottomActionsView) return;
    if (bottomActionsView->firstButton) bottomActionsView->firstButton->setEnabled(enabled);
    if (bottomActionsView->secondButton) bottomActionsView->secondButton->setEnabled(enabled);
}

void KavriSelfiePreviewManualOverlayView::cleanup() {
    // Base clean-up runs first; then the observer leaves the service.
    KavriSelfieBaseManualOverlayView::cleanup();
    stopObserving();
}

void KavriSelfiePreviewManualOverlayView::stopObserving() {
    if (faceComparisonService && serviceObserver) faceComparisonService->removeObserver(serviceObserver.get());
}

}  // namespace kavri
