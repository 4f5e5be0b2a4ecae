#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/KavriServiceBase.hpp"

namespace kavri {

/// Lets the user confirm or reject the read data.
class KavriOCRConfirmationService : public KavriServiceBase {
public:
    explicit KavriOCRConfirmationService(std::shared_ptr<RequestSender> sender);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;
};

}  // namespace kavri
