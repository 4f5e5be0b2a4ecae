#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/KavriAdditionalDocumentImageCaptureService.hpp"
#include "services/KavriServiceBase.hpp"

namespace kavri {

/// Lets the user confirm or reject the additional document's captured picture.
class KavriDocumentImageConfirmationService : public KavriServiceBase {
public:
    KavriDocumentImageConfirmationService(
        std::shared_ptr<RequestSender> sender,
        std::shared_ptr<KavriAdditionalDocumentImageCaptureService> documentImageCaptureService);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;

    const std::shared_ptr<KavriAdditionalDocumentImageCaptureService> documentImageCaptureService;
};

}  // namespace kavri
