/*
 * Runs the vendor face-liveness instruction screen and its hand-off to the vendor session. The
 * layout is registered under a name at static initialization; its builder makes a clear root with
 * the oval mask and hands the mask to the owning screen. createView() adds the card and the start
 * button. onShow() subscribes to sendingReconnect, starts the animation, disables the button until
 * the vendor SDK initializes and slides the screen up. The start tap calls proceed(), starts a
 * liveness processor and lays an opaque cover over the active view controller. Processing results,
 * reconnect notifications and cleanup() decide when the cover and the screen go. The showing
 * counter lets late callbacks tell whether they belong to the current showing.
 */
#include "screens/ident_view/face/vendor/KavriFacetecInstructionsOverlayView.hpp"

#include <utility>

#include "basics/AppLog.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/facetec/FaceTecSDK.hpp"
#include "platform/ui/Nib.hpp"
#include "screens/KavriUIRouter.hpp"
#include "screens/facetec/FaceTecGlobalState.hpp"
#include "screens/facetec/ThemeHelpers.hpp"
#include "screens/ident_view/base_overlay/BottomCardLayout.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/KavriBaseView.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "services/KavriIdentOrchestrator.hpp"
#include "services/KavriInstructionsService.hpp"
#include "services/KavriServiceBroker.hpp"
#include "services/KavriTelvane.hpp"
#include "services/facetec_services/KavriFaceTecLivenessService.hpp"
#include "services/system/KavriCaptureService.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/extension/LottieAnimationExtension.hpp"

namespace kavri {

namespace {

// The layout is registered under this name at load, and getXibFile() returns the same name.
constexpr const char* facetecInstructionsOverlayViewLayoutName = "KavriFacetecInstructionsOverlayView";
// This theme name is passed to both customization lookups in readyVendorSDK().
constexpr const char* theme = "Pseudo-Fullscreen";
constexpr const char* facetecInstructionsOverlayViewTimedEvent = "TS_Video Selfie instruction screen";
// This is the start button's alpha while disabled; when enabled it is 1.0.
constexpr double facetecInstructionsOverlayViewDisabledAlpha = 0.3;
// Seconds the cover outlives a successful close before closeAndUncoverLater() removes it.
constexpr double uncoverDelay = 0.3;

using Keys = KavriTextService::Keys;

/// A clear root filled by the gray mask with the oval hole.
std::vector<std::shared_ptr<platform::View>> buildFacetecInstructionsOverlayViewLayout(platform::Object* owner) {
    auto root = std::make_shared<platform::View>();
    root->setBackgroundColor(platform::Color::clear());
    // place() adds the mask to the root, and pinEdges() then makes it fill the root. Interaction
    // is off, so the mask takes no touches.
    auto mask = nib_layout::place(*root, std::make_shared<KavriFacetecMaskView>());
    mask->setBackgroundColor(platform::Color::clear());
    mask->isUserInteractionEnabled = false;
    nib_layout::pinEdges(*mask, *root);
    // The builder knows its owner only as an Object, so the mask reaches the screen only when the
    // owner is this screen type. The screen holds it weakly.
    if (auto* overlay = dynamic_cast<KavriFacetecInstructionsOverlayView*>(owner)) overlay->facetecMaskView = mask;
    return {root};
}

// The call runs during this file's static initialization; the bool exists only so that it runs.
const bool facetecInstructionsOverlayViewRegistered =
    (platform::Nib::registerNib(facetecInstructionsOverlayViewLayoutName, buildFacetecInstructionsOverlayViewLayout),
     true);

}  // namespace

KavriFacetecInstructionsOverlayView::KavriFacetecInstructionsOverlayView()
    : KavriFacetecInstructionsOverlayView(Session{}) {}

KavriFacetecInstructionsOverlayView::KavriFacetecInstructionsOverlayView(Session session)
    : session(std::move(session)) {}

KavriFacetecInstructionsOverlayView::~KavriFacetecInstructionsOverlayView() {
    // The observation is dropped here as well as in cleanup().
    platform::NotificationCenter::defaultCenter().removeObserver(this, Notifications::sendingReconnect);
}

std::optional<std::string> KavriFacetecInstructionsOverlayView::getXibFile(const std::type_info*) const {
    return facetecInstructionsOverlayViewLayoutName;
}

KavriServiceBroker& KavriFacetecInstructionsOverlayView::broker() const {
    // An injected broker is used when present; otherwise the shared broker.
    return session.broker ? *session.broker : KavriServiceBroker::shared();
}

std::shared_ptr<platform::View> KavriFacetecInstructionsOverlayView::createView(const platform::Rect& frame) {
    // With no layout there is no view, and no card or button is built.
    auto root = OverlayLayouts::loadRoot(*this, frame);
    if (!root) return root;
    // A new card is made on each build, so the button below belongs to this card.
    selfieBottomView = KavriBaseView::make<KavriTitleFacetecBottomView>();
    BottomCardLayout::addCard(*root, selfieBottomView);

    const auto& texts = KavriTextService::shared();
    buttonStart = std::make_shared<KavriPrimaryButton>(platform::Rect{});
    buttonStart->setTitle(texts.text(Keys::kavri_platform_facetec_instruction_startButton));
    OverlayLayouts::connect(*buttonStart, *this, &KavriFacetecInstructionsOverlayView::onTappedStartButton);
    selfieBottomView->setTitle(texts.text(Keys::kavri_platform_facetec_instruction_message));
    selfieBottomView->addViewAtBottom(buttonStart, KavriRoundedBottomView::SUBVIEW_BOTTOM_HEIGHT);
    return root;
}

void KavriFacetecInstructionsOverlayView::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    KavriTelvane::shared().recordEvent("Video_selfie_pre_Instruction screen shown");
    KavriTelvane::shared().startEvent(facetecInstructionsOverlayViewTimedEvent);
    // The counter is bumped on each showing and each cleanup; the animation load compares against
    // it.
    ++showing;

    auto& center = platform::NotificationCenter::defaultCenter();
    // Removing before adding keeps one subscription across repeated showings. The callback holds
    // the screen weakly and casts it back before use.
    center.removeObserver(this, Notifications::sendingReconnect);
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    center.addObserver(
        this,
        [weakSelf](const platform::Notification& notification) {
            if (auto self = std::dynamic_pointer_cast<KavriFacetecInstructionsOverlayView>(weakSelf.lock()))
                self->sendingReconnect(notification);
        },
        Notifications::sendingReconnect);
    // The layout is brought up to date first, so maskRect() in addFaceAnimation() uses the current
    // geometry.
    if (view) view->layoutIfNeeded();

    calledService = service;
    addFaceAnimation();
    // Start stays disabled (dimmed) until the vendor SDK reports a successful initialize or a
    // network status change enables it.
    setEnabledState(false);
    readyVendorSDK();
    slideUp();
}

void KavriFacetecInstructionsOverlayView::addFaceAnimation() {
    // The previous showing's animation view leaves before a new one is made.
    if (faceImageView) faceImageView->removeFromSuperview();
    faceImageView = std::make_shared<platform::AnimationView>();
    faceImageView->setClipsToBounds(true);
    faceImageView->isUserInteractionEnabled = false;
    auto mask = facetecMaskView.lock();
    // Without a mask the new view is kept but never placed, and no animation is loaded.
    if (!mask) return;
    const auto oval = mask->maskRect();
    // For a 300 × 400 oval, sideMargin is 300 × 55 / 839 ≈ 19.7 and the bottom inset is 400 × 220
    // / 1023 ≈ 86.0.
    const double sideMargin = oval.width() * 55 / 839;
    mask->addViewAtMaskOval(faceImageView, -sideMargin, 0, sideMargin, oval.height() * 220 / 1023);

    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    // If the screen is shown again or cleaned up before the load ends, the counts differ and the
    // loaded animation is dropped instead of played.
    const uint64_t thisShowing = showing;
    LottieAnimationExtension::loadedFrom(
        KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_selfie_instruction_animationUrl).value_or(""),
        [weakSelf, thisShowing](std::shared_ptr<platform::LottieAnimation> animation) {
            auto self = std::dynamic_pointer_cast<KavriFacetecInstructionsOverlayView>(weakSelf.lock());
            if (!self || self->showing != thisShowing || !self->faceImageView || !animation) return;
            self->faceImageView->setAnimation(std::move(animation));
            self->faceImageView->play();
        });
}

void KavriFacetecInstructionsOverlayView::readyVendorSDK() {
    // The shared customization is overwritten with the theme's. Then both the normal and the
    // low-light customizations go to the SDK before initialize().
    auto& current = FaceTecGlobalState::currentCustomization();
    current = ThemeHelpers::getCustomizationForTheme(theme);
    const auto lowLight = ThemeHelpers::getLowLightCustomizationForTheme(theme);
    auto& sdk = platform::FaceTecSDK::sdk();
    sdk.setCustomization(current);
    sdk.setLowLightCustomization(lowLight);

    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    sdk.initialize(FaceTecGlobalState::faceScanEncryptionKey(), [weakSelf](bool success) {
        // A failed initialize does nothing here, and the button keeps its state.
        if (!success) return;
        // The UI work is posted to the main queue and skipped if the screen is gone by then.
        platform::DispatchQueue::main().async([weakSelf] {
            auto self = std::dynamic_pointer_cast<KavriFacetecInstructionsOverlayView>(weakSelf.lock());
            if (!self) return;
            self->setEnabledState(true);
            KavriTelvane::shared().recordEvent("Video_selfie initialized");
        });
    });
}

void KavriFacetecInstructionsOverlayView::onTappedStartButton(platform::Object*) {
    KavriTelvane::shared().recordEvent("Video_selfie_Start button");
    // proceed() runs first. The processor and cover below are set up whatever proceed() decided.
    proceed();

    std::shared_ptr<platform::ViewController> active;
    // An injected controller provider is used first. Otherwise the router's active controller is
    // used, when the router is a KavriUIRouter; otherwise there is none.
    if (session.activeViewController) {
        active = session.activeViewController();
    } else if (auto router = std::dynamic_pointer_cast<KavriUIRouter>(KavriUIRouterProtocol::shared())) {
        active = router->activeViewController;
    }
    // The screen itself is the processing delegate; this cast gives null if it is not one.
    auto delegate = std::dynamic_pointer_cast<ProcessingDelegate>(shared_from_this());
    // The vendor session keeps its processor alive; the screen keeps none.
    if (session.relay) {
        LivenessCheckProcessor::create(delegate, active, *session.relay);
    } else {
        LivenessCheckProcessor::create(delegate, active);
    }

    // One cover at a time: a cover left by an earlier session goes with it.
    removeCover();
    // The cover takes the active view's frame and the vendor color. Without an active controller
    // or view it is made but never shown.
    viewZoom = std::make_shared<platform::View>();
    viewZoom->setBackgroundColor(facetecColor);
    if (active && active->view()) {
        viewZoom->setFrame(active->view()->frame());
        active->view()->addSubview(viewZoom);
    }
}

bool KavriFacetecInstructionsOverlayView::isConnected() const {
    // This is true only when a service, its request sender and that sender's link all exist and
    // the link reports connected.
    return calledService && calledService->requestSender() && calledService->requestSender()->isConnected();
}

void KavriFacetecInstructionsOverlayView::proceed() {
    // At the instruction stage the request is sent and the timing ended. The stored service then
    // becomes the broker's liveness service, so a second tap falls into the next branch.
    if (std::dynamic_pointer_cast<KavriInstructionsService>(calledService) && isConnected()) {
        KavriTelvane::shared().recordEvent("Facetec instruction finished*");
        KavriTelvane::shared().endEvent(facetecInstructionsOverlayViewTimedEvent);
        std::static_pointer_cast<KavriInstructionsService>(calledService)->sendRequest();
        calledService = broker().serviceForState(SessionState::FACETEC_LIVENESS);
        return;
    }
    // Already at liveness and connected: a repeated tap does nothing.
    if (std::dynamic_pointer_cast<KavriFaceTecLivenessService>(calledService) && isConnected()) {
        AppLog::printLine("do Nothing");
        return;
    }
    // In every other case, including no service or no connection, the button is disabled and the
    // router is asked for the no-connection popup.
    setEnabledState(false);
    if (auto router = KavriUIRouterProtocol::shared()) router->showNoConnectionPopup();
}

void KavriFacetecInstructionsOverlayView::onNetworkStatusChanged(bool status) {
    // The button follows the link in both directions.
    setEnabledState(status);
}

void KavriFacetecInstructionsOverlayView::setEnabledState(bool enabledState) {
    if (!buttonStart) return;
    buttonStart->setEnabled(enabledState);
    // The alpha follows the enabled state: 1.0 or the dimmed 0.3.
    buttonStart->setAlpha(enabledState ? 1.0 : facetecInstructionsOverlayViewDisabledAlpha);
}

void KavriFacetecInstructionsOverlayView::removeCover() {
    // The current cover is taken off its superview, and the member keeps pointing at it.
    if (viewZoom) viewZoom->removeFromSuperview();
}

void KavriFacetecInstructionsOverlayView::closeAndUncoverLater() {
    close();
    // The cover leaves on its own time, whatever becomes of the screen meanwhile: the overlay
    // engine cleans the closed screen up on its next turn, and the screen may even be built anew
    // within the delay; neither takes this cover away early or strands it.
    std::weak_ptr<platform::View> leaving = std::exchange(viewZoom, std::make_shared<platform::View>());
    platform::DispatchQueue::main().asyncAfter(platform::seconds(uncoverDelay), [leaving] {
        if (auto cover = leaving.lock()) cover->removeFromSuperview();
    });
}

void KavriFacetecInstructionsOverlayView::onProcessingComplete(
    bool isSuccess, const std::shared_ptr<const platform::FaceTecSessionResult>& zoomSessionResult,
    bool onFaceMapResultCancel) {
    // Success closes the screen and uncovers after the delay.
    if (isSuccess) {
        closeAndUncoverLater();
        return;
    }
    // A failure is handled only when it comes with the cancel flag and a session result; otherwise
    // the cover stays.
    if (!onFaceMapResultCancel || !zoomSessionResult) return;
    switch (zoomSessionResult->status()) {
        case platform::FaceTecSessionStatus::userCancelled:
            KavriTelvane::shared().recordEvent("Video_selfie canceled");
            removeCover();
            // On a user cancel the cover goes before the abort popup shows.
            if (auto router = KavriUIRouterProtocol::shared()) router->showAbortPopup(true);
            break;
        case platform::FaceTecSessionStatus::interrupted:
            // The channel goes quietly (no loss reaches the broker) with every service, then comes
            // back; the cover stays until the resumed session says where it goes on.
            broker().disconnect();
            broker().reconnect();
            break;
        case platform::FaceTecSessionStatus::sessionCompleted:
            // A scan the processor could not relay: the user may start again.
        case platform::FaceTecSessionStatus::closedOnRetry: removeCover(); break;
        default: break;
    }
}

void KavriFacetecInstructionsOverlayView::sendingReconnect(const platform::Notification&) {
    // The injected camera is used first, else the orchestrator's capture service; either may be
    // null.
    auto camera = session.camera ? session.camera : KavriIdentOrchestrator::shared().captureService();
    if (camera) camera->unfreeze();
    const SessionState next = broker().nextState();
    // Past the liveness steps the screen closes and uncovers later. Still at liveness or its
    // instruction, the screen stays and only the cover goes.
    if (next != SessionState::FACETEC_LIVENESS && next != SessionState::SHOW_FACETEC_INSTRUCTION) {
        closeAndUncoverLater();
    } else {
        removeCover();
    }
}

void KavriFacetecInstructionsOverlayView::cleanup() {
    // Base clean-up runs first, then the counter bump, the unsubscription and the uncover.
    KavriOverlayView::cleanup();
    ++showing;  // an animation still loading is dropped
    platform::NotificationCenter::defaultCenter().removeObserver(this, Notifications::sendingReconnect);
    // Without the screen nothing would uncover the identification screen any more (the
    // reconnect observation has just gone), whatever order the session's end and the
    // notifications came in. A cover already leaving after its delay is no longer this one.
    removeCover();
}

}  // namespace kavri
