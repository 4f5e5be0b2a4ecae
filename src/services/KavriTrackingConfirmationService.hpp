#pragma once

#include <memory>
#include <string>
#include <vector>

#include "basics/Lock.hpp"
#include "services/KavriSegmentationService.hpp"
#include "services/KavriServiceBase.hpp"
#include "services/system/KavriCaptureService.hpp"
#include "services/system/KavriTrackingServiceProtocol.hpp"

namespace kavri {

/// Confirms to the server that the on-device tracker holds the document: sets the tracker up on
/// the side's segmentation frame, with the corners mapped onto the full-size frame, and sends the
/// outcome as "confirmed". The tracker stays active for the reading step. The service stays
/// STARTED (it never reports RUNNING nor stops itself); every start sets the tracker up again
/// and sends another confirmation.
///
/// Threads: started on the main queue; the confirmation is built and sent on the tracking
/// service's background queue.
class KavriTrackingConfirmationService : public KavriServiceBase,
                                         public std::enable_shared_from_this<KavriTrackingConfirmationService> {
public:
    KavriTrackingConfirmationService(std::shared_ptr<RequestSender> sender,
                                     std::shared_ptr<KavriSegmentationService> segmentationService,
                                     std::shared_ptr<KavriCaptureServiceProtocol> captureService,
                                     std::shared_ptr<KavriTrackingServiceProtocol> trackingService);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;

    void start(SessionState sessionState) override;

    const std::shared_ptr<KavriSegmentationService> segmentationService;
    const std::shared_ptr<KavriCaptureServiceProtocol> captureService;
    const std::shared_ptr<KavriTrackingServiceProtocol> trackingService;

private:
    void activateTracking();
    void sendConfirmation(bool confirmed);

    Lock lock;
};

}  // namespace kavri
