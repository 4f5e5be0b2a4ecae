#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/KavriSegmentationService.hpp"
#include "services/KavriServiceBase.hpp"

namespace kavri {

/// Sends the full picture of one side of the document.
class KavriDocumentImageCaptureService : public KavriServiceBase {
public:
    KavriDocumentImageCaptureService(std::shared_ptr<RequestSender> sender,
                                     std::shared_ptr<KavriSegmentationService> segmentationService);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;

    const std::shared_ptr<KavriSegmentationService> segmentationService;
};

}  // namespace kavri
