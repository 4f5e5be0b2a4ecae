#pragma once

#include <memory>
#include <string>
#include <vector>

#include "networking/websockets/data/ClassificationResult.hpp"
#include "services/KavriSegmentationService.hpp"
#include "services/KavriServiceBase.hpp"
#include "services/system/KavriCaptureService.hpp"

namespace kavri {

/// The session's classification: the segmentation record the request was built from and the
/// classification the reading step sends along. Written and read on the main queue.
class ClassificationResultData {
public:
    std::shared_ptr<SegmentationResultData> segmentationResult;
    std::shared_ptr<ClassificationResult> classification;
};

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
    /// The same record for the service's whole life.
    const std::shared_ptr<ClassificationResultData> result = std::make_shared<ClassificationResultData>();
};

}  // namespace kavri
