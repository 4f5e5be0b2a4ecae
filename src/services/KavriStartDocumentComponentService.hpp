#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/KavriServiceBase.hpp"

namespace kavri {

/// Opens a document component (for example a utility bill): asks the server for the component's input form.
class KavriStartDocumentComponentService : public KavriServiceBase {
public:
    explicit KavriStartDocumentComponentService(std::shared_ptr<RequestSender> sender);

    std::string name() const override;
    std::vector<Command> resultCommands() const override;
    std::vector<SessionState> launchStates() const override;
};

}  // namespace kavri
