/*
 * Sends the user's answer on the additional document's photo, naming it by the image id the
 * capture service got back. confirm() and reject() both go through sendConfirmation(). It does
 * nothing until that id exists; otherwise it sends one request and ends the step, STOPPED on
 * accept and FAILURE on reject.
 */
#include "services/KavriDocumentImageConfirmationService.hpp"

#include "basics/AppLog.hpp"
#include "networking/websockets/DocumentImageConfirmationRequest.hpp"
#include "networking/websockets/core/RequestFactory.hpp"

namespace kavri {

KavriDocumentImageConfirmationService::KavriDocumentImageConfirmationService(
    std::shared_ptr<RequestSender> sender,
    std::shared_ptr<KavriAdditionalDocumentImageCaptureService> documentImageCaptureService)
    : KavriServiceBase(std::move(sender)), documentImageCaptureService(std::move(documentImageCaptureService)) {}

std::string KavriDocumentImageConfirmationService::name() const {
    return "DocumentImageConfirmationService";
}

std::vector<Command> KavriDocumentImageConfirmationService::resultCommands() const {
    return {Command::DOCUMENT_IMAGE_CONFIRMATION};
}

std::vector<SessionState> KavriDocumentImageConfirmationService::launchStates() const {
    return {SessionState::DOCUMENT_IMAGE_CONFIRMATION};
}

void KavriDocumentImageConfirmationService::confirm() {
    sendConfirmation(true);
}

void KavriDocumentImageConfirmationService::reject() {
    sendConfirmation(false);
}

void KavriDocumentImageConfirmationService::sendConfirmation(bool accept) {
    const auto imageId = documentImageCaptureService->responseImageID();
    // The state is left as it is, so a later confirm() or reject() can still go through once the
    // id is known.
    if (!imageId) return;
    AppLog::info(name(), std::string("Sending confirmation request (") + (accept ? "CONFIRM" : "REJECT") +
                             ") with imageID " + std::to_string(*imageId));
    // The request carries the current session state, the id and the choice. The service's own
    // state changes only after the request is handed to the sender.
    sender->send(RequestFactory::createDocumentImageConfirmationRequest(sessionState(), *imageId, accept));
    changeOwnStateTo(accept ? ServiceState::STOPPED : ServiceState::FAILURE);
}

}  // namespace kavri
