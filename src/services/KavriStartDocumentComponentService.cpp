#include "services/KavriStartDocumentComponentService.hpp"

namespace kavri {

KavriStartDocumentComponentService::KavriStartDocumentComponentService(std::shared_ptr<RequestSender> sender)
    : KavriServiceBase(std::move(sender)) {}

std::string KavriStartDocumentComponentService::name() const {
    return "StartDocumentComponentService";
}

std::vector<Command> KavriStartDocumentComponentService::resultCommands() const {
    return {Command::START_DOCUMENT_COMPONENT};
}

std::vector<SessionState> KavriStartDocumentComponentService::launchStates() const {
    return {SessionState::START_DOCUMENT_COMPONENT};
}

}  // namespace kavri
