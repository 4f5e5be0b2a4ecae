#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/KavriSegmentationService.hpp"
#include "services/KavriServiceBase.hpp"
#include "services/system/KavriCaptureService.hpp"

namespace kavri {

/// Has the server classify the found document.
class KavriClassificationService : public KavriServiceBase {
public:
    KavriClassificationService(std::shared_ptr<RequestSender> sender,
                               std::shared_ptr<KavriSegmentationService> segmentationService,
                               std::shared_ptr<KavriCaptureServiceProtocol> captureService);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;

    const std::shared_ptr<KavriSegmentationService> segmentationService;
    const std::shared_ptr<KavriCaptureServiceProtocol> captureService;
};

}  // namespace kavri
