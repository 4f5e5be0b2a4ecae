/*
 * Shows the staged instruction screen before one side of the document is read. After the base
 * class shows it, the OCR service's result is checked: when its document number is 1, the title,
 * instruction and sub-instruction labels are replaced with the second-reading texts for the front
 * or the back. The document number is logged on every show.
 */
#include "screens/ident_view/older/KavriOCRInstructionsOverlay.hpp"

#include "basics/AppLog.hpp"
#include "services/KavriOCRService.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri {

namespace {
using Keys = KavriTextService::Keys;
}

// sessionState only chooses between the front and back texts.
KavriOCRInstructionsOverlay::KavriOCRInstructionsOverlay(
    SessionState sessionState, std::shared_ptr<KavriOCRService> service, std::vector<std::string> images,
    std::string title, std::string instructions, std::string subInstructions, std::string action, bool isLottieJSon,
    bool isGif, bool isAutoImageSize, std::shared_ptr<KavriGifLoader> gifLoader)
    : KavriNewStageInstructionsOverlay(std::move(images), std::move(title), std::move(instructions),
                                       std::move(subInstructions), std::move(action), isLottieJSon, isGif,
                                       isAutoImageSize, std::move(gifLoader), true),
      ocrService(std::move(service)),
      sessionState(sessionState) {}

std::optional<std::string> KavriOCRInstructionsOverlay::getXibFile(const std::type_info*) const {
    // Uses the layout of the base staged-instructions type.
    return KavriOverlayView::getXibFile(&typeid(KavriNewStageInstructionsOverlay));
}

void KavriOCRInstructionsOverlay::onShow(const std::shared_ptr<KavriServiceBase>& service) {
    // The base onShow runs first, so its texts are set before these may replace them.
    KavriNewStageInstructionsOverlay::onShow(service);
    applySecondReadingTexts();
}

void KavriOCRInstructionsOverlay::applySecondReadingTexts() {
    const auto result = ocrService ? ocrService->result() : nullptr;
    // Logs "none" when there is no service or no result.
    AppLog::printLine("document number: " + (result ? std::to_string(result->documentNumber) : std::string("none")));
    // Only a document number of exactly 1 changes the texts; any other number keeps the base
    // texts.
    if (!result || result->documentNumber != 1) return;

    // Any state other than SHOW_BACK_OCR_INSTRUCTION selects the front texts.
    const bool back = sessionState == SessionState::SHOW_BACK_OCR_INSTRUCTION;
    const auto& texts = KavriTextService::shared();
    const auto header = texts.text(back ? Keys::kavri_platform_ocr2_v2_instruction_backside_header
                                        : Keys::kavri_platform_ocr2_v2_instruction_frontside_header);
    const auto action = texts.text(back ? Keys::kavri_platform_ocr2_v2_instruction_backside_action
                                        : Keys::kavri_platform_ocr2_v2_instruction_frontside_action);
    const auto message = texts.text(back ? Keys::kavri_platform_ocr2_v2_instruction_backside_message
                                         : Keys::kavri_platform_ocr2_v2_instruction_frontside_message);
    if (auto label = titleLabel.lock()) label->setText(header);
    // The action text goes to textInstructions and the message to subTextInstructions; any label
    // that is gone is skipped.
    if (auto label = textInstructions.lock()) label->setText(action);
    if (auto text = subTextInstructions.lock()) text->setText(message);
}

}  // namespace kavri
