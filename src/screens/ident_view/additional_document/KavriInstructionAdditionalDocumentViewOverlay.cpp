/*
 * Runs the instruction step before capturing an additional document. onShow records telemetry,
 * starts a timed event, and keeps the given service and calls proceed on it. It also sets the
 * button title and builds the animation view from a per-kind Instruction. A continue tap sends the
 * instructions request and slides the screen away while connected; otherwise it dims the button
 * and shows the no-connection popup. The showing counter tags each show, so an animation that
 * finishes loading after a newer show or after cleanup is dropped.
 */
#include "screens/ident_view/additional_document/KavriInstructionAdditionalDocumentViewOverlay.hpp"

#include "screens/ident_view/additional_document/AdditionalDocumentScreens.hpp"
#include "screens/ident_view/base_overlay/OverlayLayouts.hpp"
#include "services/KavriInstructionsService.hpp"
#include "services/KavriStartDocumentComponentService.hpp"
#include "services/KavriTelvane.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriTextService.hpp"
#include "theme/KavriUIRouterProtocol.hpp"
#include "theme/extension/LottieAnimationExtension.hpp"

namespace kavri {

namespace {

constexpr double instructionAdditionalDocumentViewOverlayDisabledAlpha = 0.3;
constexpr const char* instructionAdditionalDocumentViewOverlayTimedEvent = "TS_Additional document instruction Screen";

using Keys = KavriTextService::Keys;
using Asset = AssetAnimationKey;

/// How one kind of document is introduced: where its drawn card lies in the animation, the
/// animation and the message.
struct Instruction {
    // The card's place in the animation, passed to calculateNewZoomRect to position the animation
    // view on the card.
    CardDesignInfo design;
    std::optional<std::string> animation;
    std::string message;
};

// Shared by the utility bill and the bank document.
const CardDesignInfo pageDesign{{349, 481}, {666, 666}, {58, 162}};
// Used for the driving licence and for every kind the switch does not name.
const CardDesignInfo cardDesign{{409, 253}, {670, 440}, {70, 120}};

Instruction instructionFor(DocumentComponentType type) {
    const auto& texts = KavriTextService::shared();
    switch (type) {
        case DocumentComponentType::UTILITY_BILL:
            return {pageDesign,
                    KavriAnimationAssets::asset(
                        Asset::kavri_platform_document_capture_v2_instruction_animationUrl_utility_bill),
                    texts.text(Keys::kavri_platform_documentcapture_v2_utilityBill_instruction_message)};
        case DocumentComponentType::BANK_DOCUMENT:
            return {pageDesign,
                    KavriAnimationAssets::asset(
                        Asset::kavri_platform_document_capture_v2_instruction_animationUrl_bankDocument),
                    texts.text(Keys::kavri_platform_documentcapture_v2_bankDocument_instruction_message)};
        case DocumentComponentType::DRIVER_LICENSE:
            return {cardDesign,
                    KavriAnimationAssets::asset(
                        Asset::kavri_platform_document_capture_v2_instruction_animationUrl_driverLicense),
                    texts.text(Keys::kavri_platform_documentcapture_v2_driversLicense_instruction_message)};
        // UNKNOWN breaks out to the fallback below, as does any value outside the named cases.
        case DocumentComponentType::UNKNOWN: break;
    }
    // A kind only the server knows: its own stored animation when it sent one, else the bill's.
    auto animation =
        KavriAnimationAssets::lottieAsset("animation_" + KavriStartDocumentComponentService::typeOfDocument());
    if (!animation || animation->empty()) {
        animation = KavriAnimationAssets::asset(
            Asset::kavri_platform_document_capture_v2_instruction_animationUrl_utility_bill);
    }
    return {cardDesign, animation,
            AdditionalDocumentScreens::documentText(KavriInstructionAdditionalDocumentViewOverlay::messageKey)};
}

}  // namespace

KavriInstructionAdditionalDocumentViewOverlay::KavriInstructionAdditionalDocumentViewOverlay(
    std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService)
    : startDocumentComponentService(std::move(startDocumentComponentService)) {}

std::shared_ptr<platform::View> KavriInstructionAdditionalDocumentViewOverlay::createView(const platform::Rect& frame) {
    auto root = KavriBaseCardWithBottomViewOverlay::createView(frame);
    // Connected once per bottom card, so a screen shown twice still sends once per tap.
    if (bottomView && bottomView->continueButton) {
        OverlayLayouts::connect(*bottomView->continueButton, *this,
                                &KavriInstructionAdditionalDocumentViewOverlay::onTappedContinueButton);
    }
    return root;
}

void KavriInstructionAdditionalDocumentViewOverlay::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    KavriTelvane::shared().recordEvent("Additional_Document_Instruction screen shown");
    KavriTelvane::shared().startEvent(instructionAdditionalDocumentViewOverlayTimedEvent);
    if (view) view->layoutIfNeeded();
    // showing is bumped before the load starts, so this show's tag differs from every earlier one.
    ++showing;
    calledService = service;
    // The service is kept for proceed(), which needs it to be an instructions service.
    if (calledService) calledService->proceed();
    if (bottomView) {
        bottomView->setContinueButtonTitle(
            KavriTextService::shared().text(Keys::kavri_platform_documentcapture_v2_instruction_startButton));
    }
    addInstructionImageView();
}

void KavriInstructionAdditionalDocumentViewOverlay::addInstructionImageView() {
    const auto type = startDocumentComponentService ? startDocumentComponentService->documentComponentType()
                                                    : DocumentComponentType::UNKNOWN;
    auto instruction = instructionFor(type);
    auto card = std::dynamic_pointer_cast<KavriTransparentCardView>(maskView.lock());
    if (card) AdditionalDocumentScreens::shapeHole(*card, type);
    if (bottomView) bottomView->setMessage(instruction.message);

    // The previous animation view is removed so repeated shows don't stack views on the card.
    if (introImageView) introImageView->removeFromSuperview();
    introImageView = std::make_shared<platform::AnimationView>();
    introImageView->setClipsToBounds(true);
    introImageView->isUserInteractionEnabled = false;
    // Without a card, the view is created but never added.
    if (card) card->addView(introImageView, calculateNewZoomRect(instruction.design));

    animationSource = instruction.animation;
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    const uint64_t thisShowing = showing;
    LottieAnimationExtension::loadedFrom(
        animationSource, [weakSelf, thisShowing](std::shared_ptr<platform::LottieAnimation> animation) {
            auto self = std::dynamic_pointer_cast<KavriInstructionAdditionalDocumentViewOverlay>(weakSelf.lock());
            // The animation is dropped if the overlay is gone, a newer show or cleanup changed
            // showing, the view is missing, or loading returned nothing.
            if (!self || self->showing != thisShowing || !self->introImageView || !animation) return;
            self->introImageView->setAnimation(std::move(animation));
            self->introImageView->play();
        });
}

void KavriInstructionAdditionalDocumentViewOverlay::onTappedContinueButton(platform::Object*) {
    KavriTelvane::shared().recordEvent("Additional_Document_Instruction_Continue button");
    KavriTelvane::shared().recordEvent("Document Instruction finished*");
    proceed();
}

void KavriInstructionAdditionalDocumentViewOverlay::proceed() {
    auto instructions = std::dynamic_pointer_cast<KavriInstructionsService>(calledService);
    // If the service is not an instructions service or its sender is not connected, the
    // no-connection path below runs.
    if (instructions && instructions->isSenderConnected()) {
        instructions->sendRequest();
        // The request is sent first, then the screen slides down and closes.
        slideDownAndClose();
        return;
    }
    setEnabledState(false);
    if (auto router = KavriUIRouterProtocol::shared()) router->showNoConnectionPopup();
}

void KavriInstructionAdditionalDocumentViewOverlay::onNetworkStatusChanged(bool status) {
    setEnabledState(status);
}

void KavriInstructionAdditionalDocumentViewOverlay::setEnabledState(bool enabledState) {
    if (!bottomView || !bottomView->continueButton) return;
    bottomView->continueButton->setEnabled(enabledState);
    // Disabled shows at 0.3 alpha, enabled at 1.
    bottomView->continueButton->setAlpha(enabledState ? 1.0 : instructionAdditionalDocumentViewOverlayDisabledAlpha);
}

void KavriInstructionAdditionalDocumentViewOverlay::cleanup() {
    // The base cleans up first; the timer is ended last.
    KavriBaseCardWithBottomViewOverlay::cleanup();
    ++showing;  // an animation still loading is dropped
    KavriTelvane::shared().endEvent(instructionAdditionalDocumentViewOverlayTimedEvent);
}

}  // namespace kavri
