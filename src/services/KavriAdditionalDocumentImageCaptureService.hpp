#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/KavriServiceBase.hpp"
#include "services/system/KavriCaptureService.hpp"
#include "services/system/KavriDataCenter.hpp"

namespace kavri {

/// Captures and sends the picture of an additional document.
class KavriAdditionalDocumentImageCaptureService : public KavriServiceBase {
public:
    KavriAdditionalDocumentImageCaptureService(std::shared_ptr<RequestSender> sender,
                                               std::shared_ptr<KavriDataCenter> dataCenter,
                                               std::shared_ptr<KavriCaptureServiceProtocol> captureService);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;

    const std::shared_ptr<KavriDataCenter> dataCenter;
    const std::shared_ptr<KavriCaptureServiceProtocol> captureService;
};

}  // namespace kavri
