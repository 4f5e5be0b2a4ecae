/*
 * Builds the capture screen from six child overlays added in a fixed order. createView lets the
 * composite build the children first. It then hides and tints the progress cover and makes this
 * overlay the shutter's delegate. It also moves the shutter above the instruction panel and gives
 * the outline the band between the torch button and the shutter. didTapCaptureButton, reached
 * through that delegate, reveals the cover.
 */
#include "screens/ident_view/additional_document/KavriDocumentImageCaptureOverlay.hpp"

#include "services/KavriAdditionalDocumentImageCaptureService.hpp"
#include "services/KavriStartDocumentComponentService.hpp"

namespace kavri {

namespace {

constexpr double progressAlpha = 0.7;
/// Room between the instruction panel and the shutter.
constexpr double shutterGap = 10;

}  // namespace

KavriDocumentImageCaptureOverlay::KavriDocumentImageCaptureOverlay(
    std::shared_ptr<KavriStartDocumentComponentService> startDocumentComponentService,
    std::shared_ptr<KavriAdditionalDocumentImageCaptureService> documentImageCaptureService,
    KavriManulalCaptureOverlay::AnimationSource captureAnimation)
    : KavriCompositeOverlay({}),
      startDocumentComponentService(std::move(startDocumentComponentService)),
      documentImageCaptureService(std::move(documentImageCaptureService)),
      abortOverlay(std::make_shared<KavriAbortOverlay>()),
      progressOverlay(std::make_shared<KavriProgressOverlay>()),
      manulalCaptureOverlay(
          std::make_shared<KavriManulalCaptureOverlay>(this->documentImageCaptureService, std::move(captureAnimation))),
      cardFrameOverlay(std::make_shared<KavriDocumentComponentCardFrameOverlay>(this->startDocumentComponentService)),
      flashlightOverlay(std::make_shared<KavriFlashlightOverlay>()),
      instructionOverlay(std::make_shared<KavriUserDocumentInstructionOverlay>(this->startDocumentComponentService)) {
    // The order given here is the stacking order of the children.
    addOverlays({abortOverlay, progressOverlay, manulalCaptureOverlay, cardFrameOverlay, flashlightOverlay,
                 instructionOverlay});
}

std::shared_ptr<platform::View> KavriDocumentImageCaptureOverlay::createView(const platform::Rect& frame) {
    auto root = KavriCompositeOverlay::createView(frame);
    if (!root) return root;
    // Lays out first so the frames and heights read below are real.
    root->layoutIfNeeded();
    if (auto cover = progressOverlay->view) {
        cover->setHidden(true);
        cover->setAlpha(progressAlpha);
        cover->setBackgroundColor(platform::Color::white(1.0 / 3));  // dark gray
    }
    // shared_from_this requires this overlay to be owned by a shared_ptr by the time createView
    // runs.
    manulalCaptureOverlay->delegate = std::dynamic_pointer_cast<KavriDocumentImageCaptureOverlay>(shared_from_this());

    // The instruction's constraint runs from the panel down to the safe area's bottom, so its
    // constant is the panel's distance from the bottom with the sign turned.
    auto panel = instructionOverlay->containerView.lock();
    auto panelBottom = instructionOverlay->containerViewBottomConstraint;
    if (panel && panelBottom && manulalCaptureOverlay->captureIconBottomConstraint) {
        // For example, a constant of -20 and a 100-point panel give 20 + 100 + 10 = 130 for the
        // shutter's bottom constant.
        manulalCaptureOverlay->captureIconBottomConstraint->setConstant(-panelBottom->constant() +
                                                                        panel->frame().height() + shutterGap);
        // Lays out again so the shutter's frame reflects the new constant before it is read below.
        root->layoutIfNeeded();
    }

    auto torch = flashlightOverlay->flashButton.lock();
    auto shutter = manulalCaptureOverlay->captureIcon.lock();
    if (torch && shutter) {
        // The band starts at the torch button's bottom edge. For example, a torch bottom at 90 and
        // a shutter top at 600 give a viewport at y 90 that is 510 tall. If either view is
        // missing, the outline keeps its viewport unchanged.
        const double top = torch->frame().y() + torch->frame().height();
        cardFrameOverlay->enableViewPort(platform::Rect{0, top, root->bounds().width(), shutter->frame().y() - top});
    }
    return root;
}

void KavriDocumentImageCaptureOverlay::didTapCaptureButton() {
    if (progressOverlay->view) progressOverlay->view->setHidden(false);
}

}  // namespace kavri
