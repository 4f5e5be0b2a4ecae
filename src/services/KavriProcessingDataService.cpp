/*
 * Runs the processing step of a session. start records the session state before the base start.
 * proceed is called once the processing screen is up: it sends a FINISH request with a fresh
 * request ID and the session key, stops the capture service if one was given, and ends in STOPPED.
 */
#include "services/KavriProcessingDataService.hpp"

#include "basics/AppLog.hpp"
#include "networking/websockets/FinishRequest.hpp"
#include "networking/websockets/core/RequestFactory.hpp"

namespace kavri {

KavriProcessingDataService::KavriProcessingDataService(std::shared_ptr<RequestSender> sender,
                                                       std::shared_ptr<KavriCaptureServiceProtocol> captureService)
    : KavriServiceBase(std::move(sender)), captureService(std::move(captureService)) {}

void KavriProcessingDataService::start(SessionState state) {
    setSessionState(state);
    KavriServiceBase::start(state);
}

void KavriProcessingDataService::proceed() {
    AppLog::info(name(), "Proceeded");
    sender->send(std::make_shared<FinishRequest>(RequestFactory::nextRequestID(), RequestFactory::sessionKey()));
    // The still-photo controller first, then the video-frame one.
    if (captureService) captureService->stop();
    changeOwnStateTo(ServiceState::STOPPED);
}

}  // namespace kavri
