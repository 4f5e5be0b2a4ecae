#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/KavriServiceBase.hpp"

namespace kavri {

/// Closes a document component.
class KavriFinishDocumentComponentService : public KavriServiceBase {
public:
    explicit KavriFinishDocumentComponentService(std::shared_ptr<RequestSender> sender);

    /// Seconds the closing step lasts at least.
    static constexpr double MIN_EXECUTION_TIME_IN_SECONDS = 2.0;

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;
};

}  // namespace kavri
