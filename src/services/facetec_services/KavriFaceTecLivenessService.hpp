#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/KavriServiceBase.hpp"
#include "services/system/KavriDataCenter.hpp"

namespace kavri {

/// Relays the vendor face-liveness session's result to the server.
class KavriFaceTecLivenessService : public KavriServiceBase {
public:
    KavriFaceTecLivenessService(std::shared_ptr<RequestSender> sender, std::shared_ptr<KavriDataCenter> dataCenter);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;

    const std::shared_ptr<KavriDataCenter> dataCenter;
};

}  // namespace kavri
