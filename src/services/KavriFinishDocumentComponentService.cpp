/*
 * Ends a document component. start() moves to SUCCESS at once and schedules the finish request on
 * the main queue MIN_EXECUTION_TIME_IN_SECONDS later; the server's answer then sets STOPPED.
 * stop() and reset() bump stopGeneration_. Each delayed send compares it with the value it
 * captured, so a step stopped during the wait sends nothing.
 */
#include "services/KavriFinishDocumentComponentService.hpp"

#include "networking/websockets/FinishDocumentComponentRequest.hpp"
#include "networking/websockets/core/RequestFactory.hpp"
#include "platform/dispatch/DispatchQueue.hpp"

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

void KavriFinishDocumentComponentService::start(SessionState state) {
    KavriServiceBase::start(state);
    // SUCCESS is set before any request goes out, so the success state holds for the whole wait.
    changeOwnStateTo(ServiceState::SUCCESS);
    platform::DispatchQueue::main().asyncAfter(
        platform::seconds(MIN_EXECUTION_TIME_IN_SECONDS),
        [weak = weak_from_this(), state, generation = stopGeneration_] {
            auto self = weak.lock();
            if (!self || self->stopGeneration_ != generation) return;
            self->sender->send(std::make_shared<FinishDocumentComponentRequest>(RequestFactory::nextRequestID(),
                                                                                RequestFactory::sessionKey(), state));
        });
}

void KavriFinishDocumentComponentService::stop() {
    ++stopGeneration_;
    KavriServiceBase::stop();
}

void KavriFinishDocumentComponentService::reset() {
    ++stopGeneration_;
    KavriServiceBase::reset();
}

void KavriFinishDocumentComponentService::processResult(const DecodedFrame&) {
    // Any answer ends the step, whatever it carries.
    changeOwnStateTo(ServiceState::STOPPED);
}

}  // namespace kavri
