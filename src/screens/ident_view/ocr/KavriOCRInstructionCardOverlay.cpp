/*
 * Drives the instruction card shown before one reading side, building on
 * KavriInstructionCardOverlay. Each onShow starts the timing event for its side and picks the
 * animation and card design. It uses the paper-back variant for the back of a paper document, and
 * otherwise the ones the overlay was made with. It then runs the base onShow and finally sets
 * texts that depend on the read result or the SDK config. cleanup ends the timing event that
 * onShow started, so the two calls come in pairs.
 */
#include "screens/ident_view/ocr/KavriOCRInstructionCardOverlay.hpp"

#include "kavri/KavriSDK.hpp"
#include "screens/ident_view/ocr/PaperDocument.hpp"
#include "services/KavriManualClassificationService.hpp"
#include "services/KavriOCRService.hpp"
#include "services/KavriTelvane.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

namespace {

using Keys = KavriTextService::Keys;

/// Where the drawn paper lies in the paper-back animation.
const CardDesignInfo paperBackDesign{{446, 332}, {670, 670}, {144, 54}};

}  // namespace

// The base class is initialised before the members, so it reads fileOrUrlImage before
// initFileOrUrlImage moves from it. A missing paper-back asset becomes an empty path.
KavriOCRInstructionCardOverlay::KavriOCRInstructionCardOverlay(
    SessionState sessionState, std::shared_ptr<KavriOCRService> service,
    std::shared_ptr<KavriManualClassificationService> manualClassificationService, std::string fileOrUrlImage,
    std::optional<std::string> title, std::optional<std::string> message, std::optional<std::string> actionMessage,
    std::optional<CardDesignInfo> designInfo)
    : KavriInstructionCardOverlay(fileOrUrlImage, std::move(title), std::move(message), std::move(actionMessage),
                                  designInfo, false),
      ocrService(std::move(service)),
      sessionState(sessionState),
      manualClassificationService(std::move(manualClassificationService)),
      backsidePaperAnimationFile(
          KavriAnimationAssets::asset(AssetAnimationKey::kavri_platform_ocr_instruction_animationUrl_paper_back)
              .value_or("")),
      initFileOrUrlImage(std::move(fileOrUrlImage)),
      initCardDesignInfo(std::move(designInfo)) {}

void KavriOCRInstructionCardOverlay::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    // Laid out first, so that maskRect in configureAnimationDocumentPaperIfNeed has the final
    // size.
    if (view) view->layoutIfNeeded();
    auto& analytics = KavriTelvane::shared();
    analytics.recordEvent(isBackSide() ? "Back_Ocr_Instruction screen shown" : "Front_Ocr_Instruction screen shown");
    // The timing event is ended in cleanup with the same side-dependent name.
    analytics.startEvent(isBackSide() ? "TS_Back OCR instruction Screen" : "TS_Front OCR instruction Screen");
    // Runs before the base onShow, so the chosen image and design are in place when it runs.
    configureAnimationDocumentPaperIfNeed();
    KavriInstructionCardOverlay::onShow(service);
    // Runs after the base onShow, so these texts replace any that the base set.
    applyTexts();
}

void KavriOCRInstructionCardOverlay::configureAnimationDocumentPaperIfNeed() {
    const bool paperBack = isBackSide() && manualClassificationService &&
                           isPaperDocument(manualClassificationService->selectedDocumentType());
    // Chosen again at every showing, so a later non-paper showing restores the initial image.
    fileOrUrlImage = paperBack ? backsidePaperAnimationFile : initFileOrUrlImage;
    // The design is immutable, so the optional is refilled rather than assigned.
    designCardInfo.reset();
    if (paperBack) {
        designCardInfo.emplace(paperBackDesign);
    } else if (initCardDesignInfo) {
        designCardInfo.emplace(*initCardDesignInfo);
    }
    auto card = cardView();
    if (!card) return;
    // Square for paper, as in the reading screen; otherwise set back to 0.
    card->customizedMaskHeight = paperBack ? card->maskRect().width() : 0;
    card->setNeedsDisplay();
}

void KavriOCRInstructionCardOverlay::applyTexts() {
    if (!bottomView) return;
    const auto& texts = KavriTextService::shared();
    auto result = ocrService ? ocrService->result() : nullptr;
    // Texts for a documentNumber of 1 take precedence. Otherwise the manual texts apply when the
    // config asks the user to select, and with neither the bottom view keeps its texts.
    if (result && result->documentNumber == 1) {
        bottomView->setTitle(texts.text(isBackSide() ? Keys::kavri_platform_ocr2_v4_instruction_backside_title
                                                     : Keys::kavri_platform_ocr2_v4_instruction_frontside_title));
        bottomView->setMessage(texts.text(isBackSide() ? Keys::kavri_platform_ocr2_v4_instruction_backside_message
                                                       : Keys::kavri_platform_ocr2_v4_instruction_frontside_message));
    } else if (KavriSDK::shared().config().shouldOCRSelectByUser) {
        bottomView->setTitle(texts.text(isBackSide() ? Keys::kavri_platform_ocr_manual_instruction_backside_title
                                                     : Keys::kavri_platform_ocr_manual_instruction_frontside_title));
        bottomView->setMessage(texts.text(isBackSide()
                                              ? Keys::kavri_platform_ocr_manual_instruction_backside_message
                                              : Keys::kavri_platform_ocr_manual_instruction_frontside_message));
    }
}

void KavriOCRInstructionCardOverlay::onTappedAction() {
    // Only records the tap for analytics.
    KavriTelvane::shared().recordEvent(isBackSide() ? "Back_ocr_Ready Button" : "Front_ocr_Ready Button");
}

void KavriOCRInstructionCardOverlay::cleanup() {
    // The base cleanup runs first, then the timing event opened in onShow is ended.
    KavriInstructionCardOverlay::cleanup();
    KavriTelvane::shared().endEvent(isBackSide() ? "TS_Back OCR instruction Screen"
                                                 : "TS_Front OCR instruction Screen");
}

}  // namespace kavri
