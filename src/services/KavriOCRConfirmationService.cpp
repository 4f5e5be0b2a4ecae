/*
 * Sends the user's accept or reject of the read data for OCR_CONFIRMATION; nothing waits for a
 * reply.
 */
#include "services/KavriOCRConfirmationService.hpp"

#include "basics/AppLog.hpp"
#include "networking/websockets/OcrConfirmationRequest.hpp"
#include "networking/websockets/core/RequestFactory.hpp"

namespace kavri {

KavriOCRConfirmationService::KavriOCRConfirmationService(std::shared_ptr<RequestSender> sender)
    : KavriServiceBase(std::move(sender)) {}

std::string KavriOCRConfirmationService::name() const {
    return "OCRConfirmationService";
}

std::vector<Command> KavriOCRConfirmationService::resultCommands() const {
    // The empty list means no server reply is claimed by this service.
    return {};
}

std::vector<SessionState> KavriOCRConfirmationService::launchStates() const {
    return {SessionState::OCR_CONFIRMATION};
}

void KavriOCRConfirmationService::start(SessionState state) {
    // Set before the base start so that later confirm() and reject() requests carry
    // OCR_CONFIRMATION.
    setSessionState(state);
    KavriServiceBase::start(state);
    changeOwnStateTo(ServiceState::STOPPED);
}

void KavriOCRConfirmationService::confirm() {
    AppLog::info(name(), "Sending confirmation request (CONFIRM)");
    send(true);
}

void KavriOCRConfirmationService::reject() {
    AppLog::info(name(), "Sending confirmation request (REJECT)");
    send(false);
    // The request is sent first, then FAILURE; confirm() leaves the state as it is.
    changeOwnStateTo(ServiceState::FAILURE);
}

void KavriOCRConfirmationService::send(bool confirmed) {
    sender->send(std::make_shared<OcrConfirmationRequest>(RequestFactory::nextRequestID(), RequestFactory::sessionKey(),
                                                          sessionState(), confirmed));
}

}  // namespace kavri
