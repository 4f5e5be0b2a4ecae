#include "services/KavriDocumentDataInputService.hpp"

namespace kavri {

KavriDocumentDataInputService::KavriDocumentDataInputService(std::shared_ptr<RequestSender> sender)
    : KavriServiceBase(std::move(sender)) {}

std::string KavriDocumentDataInputService::name() const {
    return "DocumentDataInputService";
}

std::vector<Command> KavriDocumentDataInputService::resultCommands() const {
    return {Command::SUBMIT_DOCUMENT_DATA_INPUT};
}

std::vector<SessionState> KavriDocumentDataInputService::launchStates() const {
    return {SessionState::SUBMIT_DOCUMENT_DATA_INPUT};
}

}  // namespace kavri
