#include "services/KavriManualClassificationService.hpp"

namespace kavri {

KavriManualClassificationService::KavriManualClassificationService(
    std::shared_ptr<RequestSender> sender, std::shared_ptr<KavriClassificationService> classificationService)
    : KavriServiceBase(std::move(sender)), classificationService(std::move(classificationService)) {}

std::string KavriManualClassificationService::name() const {
    return "ManualClassificationService";
}

std::vector<Command> KavriManualClassificationService::resultCommands() const {
    return {Command::MANUAL_CLASSIFICATION};
}

std::vector<SessionState> KavriManualClassificationService::launchStates() const {
    return {SessionState::FRONT_MANUAL_CLASSIFICATION, SessionState::FRONT_SUB_CLASSIFICATION};
}

}  // namespace kavri
