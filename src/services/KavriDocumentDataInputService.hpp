#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/KavriServiceBase.hpp"

namespace kavri {

/// Sends the user's entries of a document component's data-input form.
class KavriDocumentDataInputService : public KavriServiceBase {
public:
    explicit KavriDocumentDataInputService(std::shared_ptr<RequestSender> sender);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;
};

}  // namespace kavri
