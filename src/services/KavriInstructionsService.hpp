#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/KavriSecurityService.hpp"
#include "services/KavriServiceBase.hpp"
#include "services/system/KavriCaptureService.hpp"

namespace kavri {

/// Shows the instruction card of a step and tells the server when the user is ready.
class KavriInstructionsService : public KavriServiceBase {
public:
    KavriInstructionsService(std::shared_ptr<RequestSender> sender,
                             std::shared_ptr<KavriSecurityService> securityService,
                             std::shared_ptr<KavriCaptureServiceProtocol> captureService);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;

    const std::shared_ptr<KavriSecurityService> securityService;
    const std::shared_ptr<KavriCaptureServiceProtocol> captureService;
};

}  // namespace kavri
