#pragma once

#include <optional>
#include <string>

#include "screens/ident_view/ocr/KavriInstructionCardOverlay.hpp"

namespace kavri {

/// The instruction card before the security features are checked: a looping animation and a
/// white caption below the hole. Records the screen's analytics events.
class KavriSecurityInstructionCardOverlay : public KavriInstructionCardOverlay {
public:
    KavriSecurityInstructionCardOverlay(std::string fileOrUrlImage, std::optional<std::string> title,
                                        std::optional<std::string> message, std::optional<std::string> actionMessage,
                                        std::optional<CardDesignInfo> designInfo);

    /// The caption of the last show.
    std::weak_ptr<platform::Label> captionLabel;

    void onShow(const std::shared_ptr<KavriServiceBase>& service) override;
    void onTappedAction() override;
    void cleanup() override;
};

}  // namespace kavri
