#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/DispatchQueue.hpp"
#include "services/KavriSegmentationService.hpp"
#include "services/KavriServiceBase.hpp"

namespace kavri {

/// Sends the server a larger picture of one side: the side's segmentation frame at half size,
/// with the corners in that picture's pixels, once per start; then stops. The reply only moves
/// the session on.
///
/// Threads: started on the main queue; the picture is made and sent on the serial queue
/// "KavriDocumentImageCaptureServiceSender", so quick starts send in order. A stop or reset that
/// arrives before a queued sending runs makes that sending do nothing.
class KavriDocumentImageCaptureService : public KavriServiceBase,
                                         public std::enable_shared_from_this<KavriDocumentImageCaptureService> {
public:
    static constexpr double QUALITY = 0.6;
    static constexpr float SCALE = 0.5f;

    KavriDocumentImageCaptureService(std::shared_ptr<RequestSender> sender,
                                     std::shared_ptr<KavriSegmentationService> segmentationService);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;

    void start(SessionState sessionState) override;
    /// Schedules one sending on the send queue and returns at once.
    void startProcessing();

    const std::shared_ptr<KavriSegmentationService> segmentationService;
    /// Where pictures are made and sent, one start after the other.
    platform::DispatchQueue sendQueue{"KavriDocumentImageCaptureServiceSender"};

private:
    void sendDocumentImage();
};

}  // namespace kavri
