#include "services/KavriFinishDocumentComponentService.hpp"

namespace kavri {

KavriFinishDocumentComponentService::KavriFinishDocumentComponentService(std::shared_ptr<RequestSender> sender)
    : KavriServiceBase(std::move(sender)) {}

std::string KavriFinishDocumentComponentService::name() const {
    return "FinishDocumentComponentService";
}

std::vector<Command> KavriFinishDocumentComponentService::resultCommands() const {
    return {Command::FINISH_DOCUMENT_COMPONENT};
}

std::vector<SessionState> KavriFinishDocumentComponentService::launchStates() const {
    return {SessionState::FINISH_DOCUMENT_COMPONENT};
}

}  // namespace kavri
