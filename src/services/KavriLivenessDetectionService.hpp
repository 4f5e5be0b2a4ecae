#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/KavriServiceBase.hpp"
#include "services/system/KavriCaptureService.hpp"
#include "services/system/KavriDataCenter.hpp"

namespace kavri {

/// The head-turn liveness check.
class KavriLivenessDetectionService : public KavriServiceBase {
public:
    KavriLivenessDetectionService(std::shared_ptr<RequestSender> sender, std::shared_ptr<KavriDataCenter> dataCenter,
                                  std::shared_ptr<KavriCaptureServiceProtocol> captureService);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;

    const std::shared_ptr<KavriDataCenter> dataCenter;
    const std::shared_ptr<KavriCaptureServiceProtocol> captureService;
};

}  // namespace kavri
