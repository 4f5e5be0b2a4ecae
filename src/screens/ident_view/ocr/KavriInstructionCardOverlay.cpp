/*
 * Runs an instruction card. createView fills the bottom card and sends each action tap through
 * onTappedAction and then proceed; onShow rebuilds the animation view inside the card, starts the
 * service and observes it. A showing counter, raised on each show and each cleanup, ties every
 * asynchronous answer (the loaded animation, a service state change) to the showing that asked for
 * it. The action button is disabled on proceed and when the service reports RUNNING, and otherwise
 * follows the network status.
 */
#include "screens/ident_view/ocr/KavriInstructionCardOverlay.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "services/KavriInstructionsService.hpp"
#include "theme/KavriUIRouterProtocol.hpp"
#include "theme/extension/LottieAnimationExtension.hpp"

namespace kavri {

namespace {

constexpr double instructionCardOverlayDisabledAlpha = 0.3;
constexpr double fadeOutSeconds = 1.0;

}  // namespace

/// Disables the action button once the instruction service runs (its request went out). Runs on
/// the service's thread and moves to the main queue; holds the card weakly, and a change that
/// reaches the main queue after the showing it was observed in has ended is dropped.
class KavriInstructionCardOverlay::ServiceObserver : public ServiceStateObserver {
public:
    ServiceObserver(std::weak_ptr<KavriInstructionCardOverlay> overlay, uint64_t showing)
        : overlay(std::move(overlay)), showing(showing) {}

    void update(const ServiceState& key) override {
        // The showing is compared on the main queue; only a RUNNING change for an instruction
        // service, still in the same showing, disables the button.
        platform::DispatchQueue::main().async([overlay = overlay, showing = showing, key] {
            auto self = overlay.lock();
            if (!self || self->showing != showing || key != ServiceState::RUNNING) return;
            if (!std::dynamic_pointer_cast<KavriInstructionsService>(self->calledService)) return;
            self->setEnabledState(false);
        });
    }

private:
    const std::weak_ptr<KavriInstructionCardOverlay> overlay;
    const uint64_t showing;
};

KavriInstructionCardOverlay::KavriInstructionCardOverlay(std::string fileOrUrlImage, std::optional<std::string> title,
                                                         std::optional<std::string> message,
                                                         std::optional<std::string> actionMessage,
                                                         std::optional<CardDesignInfo> designInfo, bool isAnimationLoop)
    : title(std::move(title)),
      message(std::move(message)),
      actionMessage(std::move(actionMessage)),
      designCardInfo(std::move(designInfo)),
      fileOrUrlImage(std::move(fileOrUrlImage)),
      isAnimationLoop(isAnimationLoop) {}

KavriInstructionCardOverlay::~KavriInstructionCardOverlay() {
    stopObservingService();
}

std::shared_ptr<platform::View> KavriInstructionCardOverlay::createView(const platform::Rect& frame) {
    auto root = KavriBaseCardWithBottomViewOverlay::createView(frame);
    if (!bottomView) return root;
    bottomView->setTitle(title);
    bottomView->setMessage(message);
    bottomView->setActionMessage(actionMessage);
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    // Weak capture, so the bottom view's handler does not keep the card alive.
    bottomView->onTappedAction = [weakSelf](platform::Control&) {
        auto self = std::dynamic_pointer_cast<KavriInstructionCardOverlay>(weakSelf.lock());
        if (!self) return;
        self->onTappedAction();
        self->proceed();
    };
    return root;
}

std::shared_ptr<KavriTransparentCardView> KavriInstructionCardOverlay::cardView() const {
    return std::dynamic_pointer_cast<KavriTransparentCardView>(maskView.lock());
}

void KavriInstructionCardOverlay::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    // Brings the card's layout up to date before the animation view is placed in it.
    if (view) view->layoutIfNeeded();
    calledService = service;
    // A new showing number; answers tagged with an older one are dropped.
    const uint64_t thisShowing = ++showing;

    // The previous show's animation view is taken off the card and replaced, so repeated shows do
    // not stack views.
    if (introImageView) introImageView->removeFromSuperview();
    introImageView = std::make_shared<platform::AnimationView>();
    introImageView->setClipsToBounds(true);
    introImageView->isUserInteractionEnabled = false;
    if (auto card = cardView()) {
        // With design info the view goes into a rect computed from it; without, it fills the mask
        // shape with zero insets.
        if (designCardInfo) {
            card->addView(introImageView, calculateNewZoomRect(*designCardInfo));
        } else {
            card->addViewAtMaskShape(introImageView, 0, 0, 0, 0);
        }
    }
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    // An empty name is passed as nullopt; the callback applies the animation only while the card
    // lives and the showing has not moved on.
    LottieAnimationExtension::loadedFrom(
        fileOrUrlImage.empty() ? std::nullopt : std::optional(fileOrUrlImage),
        [weakSelf, thisShowing](std::shared_ptr<platform::LottieAnimation> animation) {
            auto self = std::dynamic_pointer_cast<KavriInstructionCardOverlay>(weakSelf.lock());
            if (self && self->showing == thisShowing) self->showAnimation(std::move(animation));
        });

    if (calledService) calledService->proceed();
    // The previous show's registration is removed before the new observer, tagged with this
    // showing, is added; with no service the observer is made but registered nowhere.
    stopObservingService();
    serviceObserver = std::make_shared<ServiceObserver>(
        std::static_pointer_cast<KavriInstructionCardOverlay>(shared_from_this()), thisShowing);
    if (calledService) {
        observedService = calledService;
        observedService->addObserver(serviceObserver);
    }
}

void KavriInstructionCardOverlay::showAnimation(std::shared_ptr<platform::LottieAnimation> animation) {
    if (!introImageView) return;
    introImageView->setAnimation(std::move(animation));
    // A looping animation plays the whole 0-to-1 progress range forever and pauses and restores in
    // the background; any other plays once.
    if (isAnimationLoop) {
        introImageView->backgroundBehavior = platform::LottieBackgroundBehavior::pauseAndRestore;
        introImageView->play(0, 1, platform::LottieLoopMode::loop);
    } else {
        introImageView->play();
    }
}

void KavriInstructionCardOverlay::cleanup() {
    KavriBaseCardWithBottomViewOverlay::cleanup();
    ++showing;  // ends the showing: what it still has on its way is dropped
    stopObservingService();
}

void KavriInstructionCardOverlay::stopObservingService() {
    // Removal needs both the service and the observer; observedService is cleared either way, so a
    // second call does nothing.
    if (observedService && serviceObserver) observedService->removeObserver(serviceObserver);
    observedService.reset();
}

void KavriInstructionCardOverlay::onTappedAction() {}

void KavriInstructionCardOverlay::proceed() {
    fadeOutIntroImage(fadeOutSeconds);
    // Disabled before sending so the tap cannot repeat; after the popup it stays disabled until a
    // network status change enables it.
    setEnabledState(false);
    auto instructions = std::dynamic_pointer_cast<KavriInstructionsService>(calledService);
    if (instructions && instructions->isSenderConnected()) {
        instructions->sendRequest();
        return;
    }
    // Reached for a service that is not the instruction service or has no connected sender; with
    // no router nothing is shown.
    if (auto router = KavriUIRouterProtocol::shared()) router->showNoConnectionPopup();
}

void KavriInstructionCardOverlay::fadeOutIntroImage(double withDuration) {
    std::weak_ptr<platform::AnimationView> target = introImageView;
    platform::View::animate(withDuration, [target] {
        if (auto image = target.lock()) image->setAlpha(0);
    });
}

void KavriInstructionCardOverlay::onNetworkStatusChanged(bool status) {
    setEnabledState(status);
}

void KavriInstructionCardOverlay::setEnabledState(bool enabledState) {
    // Without a bottom view or action button nothing changes.
    if (!bottomView || !bottomView->actionButton) return;
    bottomView->actionButton->setEnabled(enabledState);
    bottomView->actionButton->setAlpha(enabledState ? 1.0 : instructionCardOverlayDisabledAlpha);
}

}  // namespace kavri
