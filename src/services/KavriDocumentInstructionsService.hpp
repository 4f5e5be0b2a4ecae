#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/KavriInstructionsService.hpp"
#include "services/KavriSecurityService.hpp"
#include "services/system/KavriCaptureService.hpp"

namespace kavri {

/// Shows the instruction card of a document component and tells the server when the user is
/// ready. Built with the same security and capture services as the instructions service.
class KavriDocumentInstructionsService : public KavriInstructionsService {
public:
    KavriDocumentInstructionsService(std::shared_ptr<RequestSender> sender,
                                     std::shared_ptr<KavriSecurityService> securityService,
                                     std::shared_ptr<KavriCaptureServiceProtocol> captureService);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;
    /// Rear camera for the additional document: the mode at once, then 0.1 s later unfrozen and
    /// switched.
    void proceed() override;
    /// Nothing: the document instruction's reply carries no data.
    void processResult(const DecodedFrame& data) override;

    /// Its own reference to the capture service, beside the one of the instructions service.
    const std::shared_ptr<KavriCaptureServiceProtocol> documentCaptureService;
};

}  // namespace kavri
