/*
 * Sends the form's collected results to the server in one save request, then stops the service.
 */
#include "services/KavriDocumentDataInputService.hpp"

#include "basics/AppLog.hpp"
#include "networking/websockets/SaveDocumentDataRequest.hpp"
#include "networking/websockets/core/RequestFactory.hpp"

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

// The results are moved into the request, so their count is logged first. The base stop runs right
// after sending, without waiting for a reply.
void KavriDocumentDataInputService::proceed(std::vector<std::shared_ptr<UserInputResult>> userInputResults) {
    AppLog::info(name(), "Sending request with results count: " + std::to_string(userInputResults.size()));
    sender->send(RequestFactory::createSaveDocumentDataRequest(sessionState(), std::move(userInputResults)));
    KavriServiceBase::stop();
}

}  // namespace kavri
