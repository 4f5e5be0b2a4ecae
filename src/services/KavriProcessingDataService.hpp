#pragma once

#include <memory>

#include "services/KavriServiceBase.hpp"
#include "services/system/KavriCaptureService.hpp"

namespace kavri {

/// The processing step: shows the processing screen and, once that screen is up (proceed()),
/// asks the server to finish and stops the camera.
class KavriProcessingDataService : public KavriServiceBase {
public:
    KavriProcessingDataService(std::shared_ptr<RequestSender> sender,
                               std::shared_ptr<KavriCaptureServiceProtocol> captureService);

    std::string name() const override { return "ProcessingDataService"; }
    std::vector<SessionState> launchStates() const override { return {SessionState::PROCESSING_DATA}; }

    void start(SessionState sessionState) override;
    /// Sends FINISH in the state PROCESSING_DATA, stops both camera controllers and moves to
    /// STOPPED.
    void proceed() override;

private:
    const std::shared_ptr<KavriCaptureServiceProtocol> captureService;
};

}  // namespace kavri
