#pragma once

#include <memory>
#include <optional>
#include <string>

#include "networking/websockets/core/SessionState.hpp"
#include "screens/ident_view/ocr/KavriInstructionCardOverlay.hpp"

namespace kavri {

class KavriManualClassificationService;
class KavriOCRService;

/// The instruction card before the front or the back of the document is read. The back of a
/// paper document gets its own animation in a square hole; a second document, or capture by
/// the user, get their own texts. Records the screen's analytics events.
class KavriOCRInstructionCardOverlay : public KavriInstructionCardOverlay {
public:
    KavriOCRInstructionCardOverlay(SessionState sessionState, std::shared_ptr<KavriOCRService> service,
                                   std::shared_ptr<KavriManualClassificationService> manualClassificationService,
                                   std::string fileOrUrlImage, std::optional<std::string> title,
                                   std::optional<std::string> message, std::optional<std::string> actionMessage,
                                   std::optional<CardDesignInfo> designInfo);

    const std::shared_ptr<KavriOCRService> ocrService;
    /// SHOW_FRONT_OCR_INSTRUCTION or SHOW_BACK_OCR_INSTRUCTION.
    const SessionState sessionState;
    const std::shared_ptr<KavriManualClassificationService> manualClassificationService;
    /// The theme's animation for the back of a paper document, read at construction.
    const std::string backsidePaperAnimationFile;
    const std::string initFileOrUrlImage;
    const std::optional<CardDesignInfo> initCardDesignInfo;

    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void onTappedAction() override;
    void cleanup() override;

    /// Picks the animation, its design and the hole's shape for the chosen document and side.
    void configureAnimationDocumentPaperIfNeed();

private:
    bool isBackSide() const { return sessionState == SessionState::SHOW_BACK_OCR_INSTRUCTION; }
    void applyTexts();
};

}  // namespace kavri
