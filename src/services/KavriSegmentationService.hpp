#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "basics/DocumentImageReference.hpp"
#include "services/KavriServiceBase.hpp"
#include "services/system/KavriCaptureService.hpp"
#include "services/system/KavriDataCenter.hpp"

namespace kavri {

/// One sent segmentation request: the frame it was made from, the size of the scaled picture
/// that went out, and the document corners the server found in that picture (all 0 until then).
class SegmentationResultData {
public:
    int64_t requestID = 0;
    uint64_t originalImageID = 0;
    int originalImageWidth = 0;
    int originalImageHeight = 0;
    int imageWidth = 0;
    int imageHeight = 0;
    std::shared_ptr<Corners> corners = std::make_shared<Corners>();
};

/// Finds the document in the camera image of one side.
class KavriSegmentationService : public KavriServiceBase {
public:
    KavriSegmentationService(std::shared_ptr<RequestSender> sender, std::shared_ptr<KavriDataCenter> dataCenter,
                             std::shared_ptr<KavriCaptureServiceProtocol> captureService);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;

    const std::shared_ptr<KavriDataCenter> dataCenter;
    const std::shared_ptr<KavriCaptureServiceProtocol> captureService;

    /// The frame and corners kept for one side (FRONT_SEGMENTATION, BACK_SEGMENTATION); none until
    /// that side's segmentation was answered. Read by the later document steps from any queue.
    std::shared_ptr<DocumentImageReference> documentImage(SessionState side) const;
    void setDocumentImage(SessionState side, std::shared_ptr<DocumentImageReference> reference);

    /// The capture mode of this session's document steps: true while the user picks the picture.
    bool shouldOCRSelectByUser() const { return shouldOCRSelectByUser_.load(); }
    void setShouldOCRSelectByUser(bool value) { shouldOCRSelectByUser_.store(value); }

private:
    mutable std::mutex documentImagesMutex_;
    std::map<SessionState, std::shared_ptr<DocumentImageReference>> documentImages_;
    std::atomic<bool> shouldOCRSelectByUser_{false};
};

}  // namespace kavri
