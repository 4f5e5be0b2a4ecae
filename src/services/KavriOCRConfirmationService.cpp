#include "services/KavriOCRConfirmationService.hpp"

namespace kavri {

KavriOCRConfirmationService::KavriOCRConfirmationService(std::shared_ptr<RequestSender> sender)
    : KavriServiceBase(std::move(sender)) {}

std::string KavriOCRConfirmationService::name() const {
    return "OCRConfirmationService";
}

std::vector<Command> KavriOCRConfirmationService::resultCommands() const {
    return {};
}

std::vector<SessionState> KavriOCRConfirmationService::launchStates() const {
    return {SessionState::OCR_CONFIRMATION};
}

}  // namespace kavri
