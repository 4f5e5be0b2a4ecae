/*
 * Builds and runs the generic instruction banner: a code-built layout places one instruction card
 * at the bottom and hands the card and its top constraint to the overlay. createView() gives the
 * card its texts and the overlay as its delegate. observeStep() links a step service through a
 * ServiceObserver that moves states to the main queue. The showing counter, raised by createView()
 * and cleanup(), stops a delayed close after success from acting on a later or finished showing.
 */
#include "screens/ident_view/older/KavriNewUserInstructionsOverlay.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "screens/ident_view/base_view/NibLayout.hpp"
#include "services/KavriServiceBase.hpp"

namespace kavri {

namespace {

using nib_layout::pinSides;
using nib_layout::place;
using State = KavriNewUserInstructionsView::UserInstructionState;

/// Vertical room the card keeps around its text: 12 above, then 10, the 4-point bar and 12 below.
constexpr double newUserInstructionsOverlayCardPaddingAroundText = 38;

/// The card across the bottom of a clear screen, 20 points in from the sides and 30 above the
/// safe area, clear of the headers at the top; its height follows its text.
std::vector<std::shared_ptr<platform::View>> buildNewUserInstructionsOverlayLayout(platform::Object* owner) {
    // The card is placed in a new root and pinned 20 points in from both sides.
    auto root = OverlayLayouts::makeRoot();
    auto card = place(*root, KavriNewUserInstructionsView::make());
    pinSides(*card, *root, 20);
    // A greater-or-equal constraint, so the card can sit lower than 20 points below the safe area;
    // this is the one kept as backgroundTopConstraint.
    auto top = card->topAnchor().constraintGreaterThanOrEqual(root->safeAreaLayoutGuide().topAnchor(), 20);
    platform::LayoutConstraint::activate(
        {top, card->bottomAnchor().constraint(root->safeAreaLayoutGuide().bottomAnchor(), -30),
         card->heightAnchor().constraint(card->centerText->heightAnchor(), 1,
                                         newUserInstructionsOverlayCardPaddingAroundText)});
    // For an owner that is not a banner, the outlets stay unset and createView() finds no card to
    // set up.
    if (auto* overlay = dynamic_cast<KavriNewUserInstructionsOverlay*>(owner)) {
        overlay->instructionsView = card;
        overlay->backgroundTopConstraint = top;
    }
    return {root};
}

}  // namespace

void KavriNewUserInstructionsOverlay::ServiceObserver::update(const ServiceState& key) {
    // Both links are weak: a released observer or a released banner drops the state.
    platform::DispatchQueue::main().async([weakSelf = weak_from_this(), key] {
        auto self = weakSelf.lock();
        if (!self) return;
        if (auto banner = self->overlay.lock()) banner->followStepState(key);
    });
}

KavriNewUserInstructionsOverlay::KavriNewUserInstructionsOverlay(std::string normalText, std::string highlightedText,
                                                                 std::string processingText, std::string successText,
                                                                 std::optional<float> progressDuration)
    : normalText(std::move(normalText)),
      highlightedText(std::move(highlightedText)),
      processingText(std::move(processingText)),
      successText(std::move(successText)),
      progressDuration(progressDuration) {}

KavriNewUserInstructionsOverlay::~KavriNewUserInstructionsOverlay() {
    // Detaches the observer if a showing never reached cleanup().
    if (observedService && serviceObserver) observedService->removeObserver(serviceObserver.get());
}

std::shared_ptr<platform::View> KavriNewUserInstructionsOverlay::createView(const platform::Rect& frame) {
    // Registers the builder that fills instructionsView and backgroundTopConstraint, then loads
    // the root with this overlay as owner.
    OverlayLayouts::registerLayout("KavriNewUserInstructionsOverlay", buildNewUserInstructionsOverlayLayout);
    auto root = OverlayLayouts::loadRoot(*this, frame);
    // A new showing makes any delayed close still pending from an earlier showing stale.
    ++showing;
    if (auto card = instructionsView.lock()) {
        // The card reports to this overlay, cast to its delegate interface.
        card->delegate = std::dynamic_pointer_cast<KavriNewUserInstructionsViewDelegate>(shared_from_this());
        card->applyText(normalText, highlightedText, processingText, successText, progressDuration);
        card->setState(KavriNewUserInstructionsView::UserInstructionState::normal);
    }
    return root;
}

void KavriNewUserInstructionsOverlay::cleanup() {
    stopObservingStep();
    // Raised again so a delayed close of this showing will not fire after cleanup().
    ++showing;
    stopCard();
    // A countdown that completed just before the clean-up still calls its delegate a tick later;
    // the banner that left must not act on it.
    if (auto card = instructionsView.lock()) card->delegate.reset();
    KavriOverlayView::cleanup();
}

void KavriNewUserInstructionsOverlay::stopCard() {
    if (auto card = instructionsView.lock()) {
        card->stopProgess();
        card->stopScanning();
    }
}

void KavriNewUserInstructionsOverlay::finish() {
    close();
}

void KavriNewUserInstructionsOverlay::observeStep(const std::shared_ptr<KavriServiceBase>& service) {
    // Drops any earlier observation first, so only one service is observed at a time.
    stopObservingStep();
    if (!service) return;
    observedService = service;
    serviceObserver = std::make_shared<ServiceObserver>(
        std::static_pointer_cast<KavriNewUserInstructionsOverlay>(shared_from_this()));
    observedService->addObserver(serviceObserver);
}

void KavriNewUserInstructionsOverlay::stopObservingStep() {
    if (observedService && serviceObserver) observedService->removeObserver(serviceObserver);
    observedService = nullptr;
    serviceObserver = nullptr;
}

void KavriNewUserInstructionsOverlay::followStepState(ServiceState state) {
    // FAILURE closes at once; every state other than FAILURE and SUCCESS is ignored.
    if (state == ServiceState::FAILURE) {
        finish();
        return;
    }
    if (state != ServiceState::SUCCESS) return;
    setCardState(State::success);
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    platform::DispatchQueue::main().asyncAfter(
        platform::seconds(SUCCESS_ICON_DISPLAY_TIME), [weakSelf, showingThen = showing] {
            auto self = std::static_pointer_cast<KavriNewUserInstructionsOverlay>(weakSelf.lock());
            if (self && self->showing == showingThen) self->finish();
        });
}

void KavriNewUserInstructionsOverlay::setCardState(KavriNewUserInstructionsView::UserInstructionState state) {
    if (auto card = instructionsView.lock()) card->setState(state);
}

void KavriNewUserInstructionsOverlay::showScanning() {
    if (auto card = instructionsView.lock()) card->startScanning();
}

}  // namespace kavri
