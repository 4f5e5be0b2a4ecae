/*
 * Implements the manual classification step for FRONT_MANUAL_CLASSIFICATION and
 * FRONT_SUB_CLASSIFICATION. proceed() records the chosen type, sends a request tagged with the
 * current session state and moves to RUNNING. processResult() passes any returned classification
 * on to the shared classification service. stop() and reset() set the recorded type to UNKNOWN.
 */
#include "services/KavriManualClassificationService.hpp"

#include "basics/AppLog.hpp"
#include "networking/websockets/ManualClassificationRequest.hpp"
#include "networking/websockets/ManualClassificationResponse.hpp"
#include "networking/websockets/core/RequestFactory.hpp"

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

void KavriManualClassificationService::stop() {
    KavriServiceBase::stop();
    // This is UNKNOWN rather than empty, so after a stop the getter still returns a value, unlike
    // before the first choice.
    selectedDocumentType_ = DocumentType::UNKNOWN;
}

void KavriManualClassificationService::reset() {
    KavriServiceBase::reset();
    selectedDocumentType_ = DocumentType::UNKNOWN;
}

void KavriManualClassificationService::proceed(const std::string& countryCode, DocumentType documentType) {
    // The choice is recorded before the request goes out, so it holds even if no reply ever comes.
    selectedDocumentType_ = documentType;
    AppLog::info(name(),
                 "Sending manual classification request " + countryCode + " " + std::string(rawValue(documentType)));
    // Orientation is always UP here, and the session state sent is the current launch state.
    sender->send(std::make_shared<ManualClassificationRequest>(RequestFactory::nextRequestID(),
                                                               RequestFactory::sessionKey(), sessionState(),
                                                               countryCode, documentType, "", DocumentOrientation::UP));
    changeOwnStateTo(ServiceState::RUNNING);
}

void KavriManualClassificationService::processResult(const DecodedFrame& data) {
    AppLog::info(name(), "Received response");
    const ManualClassificationResponse response(data);
    // A reply without a data map leaves the classification untouched, and the own state is not
    // changed here in either case.
    if (response.hasDataMap()) classificationService->updateClassification(response.data->classification);
}

}  // namespace kavri
