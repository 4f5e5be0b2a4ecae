#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/KavriClassificationService.hpp"
#include "services/KavriServiceBase.hpp"

namespace kavri {

/// Sends the user's choice of country and document type.
class KavriManualClassificationService : public KavriServiceBase {
public:
    KavriManualClassificationService(std::shared_ptr<RequestSender> sender,
                                     std::shared_ptr<KavriClassificationService> classificationService);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;

    const std::shared_ptr<KavriClassificationService> classificationService;
};

}  // namespace kavri
