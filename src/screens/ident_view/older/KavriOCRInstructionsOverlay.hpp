#pragma once

#include <memory>
#include <string>
#include <vector>

#include "networking/websockets/core/SessionState.hpp"
#include "screens/ident_view/base_overlay/KavriNewStageInstructionsOverlay.hpp"

namespace kavri {

class KavriOCRService;

/// The instruction stage before reading a document side. When the reading service's last result
/// belongs to a second document (document number 1), the stage shows the second-reading texts of
/// the side its session state names (the back for SHOW_BACK_OCR_INSTRUCTION, the front
/// otherwise) instead of its own. Main queue only.
class KavriOCRInstructionsOverlay : public KavriNewStageInstructionsOverlay {
public:
    /// The illustration loops.
    KavriOCRInstructionsOverlay(SessionState sessionState, std::shared_ptr<KavriOCRService> service,
                                std::vector<std::string> images, std::string title, std::string instructions,
                                std::string subInstructions, std::string action, bool isLottieJSon, bool isGif,
                                bool isAutoImageSize, std::shared_ptr<KavriGifLoader> gifLoader);

    const std::shared_ptr<KavriOCRService> ocrService;
    const SessionState sessionState;

    /// The stage's layout.
    std::optional<std::string> getXibFile(const std::type_info* from = nullptr) const override;
    /// The stage's showing (its service proceeds), then the second-reading texts when they apply.
    /// Writes the last result's document number to standard output.
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;

private:
    void applySecondReadingTexts();
};

}  // namespace kavri
