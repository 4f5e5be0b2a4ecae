#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/KavriClassificationService.hpp"
#include "services/KavriSegmentationService.hpp"
#include "services/KavriServiceBase.hpp"
#include "services/system/KavriCaptureService.hpp"
#include "services/system/KavriTrackingServiceProtocol.hpp"

namespace kavri {

/// Sends tracked pictures of one side for reading.
class KavriOCRService : public KavriServiceBase {
public:
    KavriOCRService(std::shared_ptr<RequestSender> sender,
                    std::shared_ptr<KavriSegmentationService> segmentationService,
                    std::shared_ptr<KavriClassificationService> classificationService,
                    std::shared_ptr<KavriCaptureServiceProtocol> captureService,
                    std::shared_ptr<KavriTrackingServiceProtocol> trackingService);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;

    const std::shared_ptr<KavriSegmentationService> segmentationService;
    const std::shared_ptr<KavriClassificationService> classificationService;
    const std::shared_ptr<KavriCaptureServiceProtocol> captureService;
    const std::shared_ptr<KavriTrackingServiceProtocol> trackingService;
};

}  // namespace kavri
