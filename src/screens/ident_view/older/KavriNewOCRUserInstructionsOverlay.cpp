/*
 * Runs the banner of the document reading step on top of the generic instruction banner.
 * createView() puts the card into the highlighted state and starts listening to the tracker.
 * onShow() starts the sweep and observes the OCR service, so the base class handles SUCCESS and
 * FAILURE. Tracker results are moved to the main queue, where they switch the card between
 * processing (document held) and highlighted.
 */
#include "screens/ident_view/older/KavriNewOCRUserInstructionsOverlay.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "services/KavriOCRService.hpp"

namespace kavri {

namespace {
using State = KavriNewUserInstructionsView::UserInstructionState;
}

// normalText is passed as both the normal and the highlighted text, and no progress duration is
// given, so the card sweeps instead of counting down.
KavriNewOCRUserInstructionsOverlay::KavriNewOCRUserInstructionsOverlay(std::shared_ptr<KavriOCRService> ocrService,
                                                                       std::string normalText,
                                                                       std::string processingText,
                                                                       std::string successText, TrackingSource tracking)
    : KavriNewUserInstructionsOverlay(normalText, normalText, std::move(processingText), std::move(successText),
                                      std::nullopt),
      ocrService(std::move(ocrService)),
      trackerListening(std::move(tracking)) {}

std::optional<std::string> KavriNewOCRUserInstructionsOverlay::getXibFile(const std::type_info*) const {
    // Reuses the layout registered for the base banner type, whatever type is asked for.
    return KavriOverlayView::getXibFile(&typeid(KavriNewUserInstructionsOverlay));
}

std::shared_ptr<platform::View> KavriNewOCRUserInstructionsOverlay::createView(const platform::Rect& frame) {
    auto root = KavriNewUserInstructionsOverlay::createView(frame);
    // Starts after the base createView, so the card already exists when results begin to arrive.
    trackerListening.start(std::dynamic_pointer_cast<KavriTrackingServiceListener>(shared_from_this()));
    setCardState(State::highlighted);
    return root;
}

void KavriNewOCRUserInstructionsOverlay::onShow(const std::shared_ptr<KavriServiceBase>&) {
    showScanning();
    observeStep(ocrService);
}

void KavriNewOCRUserInstructionsOverlay::cleanup() {
    trackerListening.stop();
    KavriNewUserInstructionsOverlay::cleanup();
}

void KavriNewOCRUserInstructionsOverlay::onTrackerResult(const std::shared_ptr<KavriTrackingResult>& result) {
    if (!result) return;
    std::weak_ptr<KavriOverlayView> weakSelf = weak_from_this();
    // Captures only the held flag, not the whole result.
    platform::DispatchQueue::main().async([weakSelf, held = result->successfull] {
        auto self = std::static_pointer_cast<KavriNewOCRUserInstructionsOverlay>(weakSelf.lock());
        if (!self) return;
        auto card = self->instructionsView.lock();
        // Success is final: later tracker results never move the card out of it.
        if (!card || card->state() == State::success) return;
        card->setState(held ? State::processing : State::highlighted);
    });
}

}  // namespace kavri
