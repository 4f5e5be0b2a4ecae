/*
 * Sets up on-device tracking for a tracking-confirmation step and tells the server whether it took
 * hold. start disables the capture focus check and runs the base start under the lock, then
 * activateTracking maps the step to its side's segmentation state, fetches that side's reference
 * image and corners and starts the tracker. The tracker's callback sends the confirmation request
 * with the outcome. No result commands are listed, so no reply is routed to this service.
 */
#include "services/KavriTrackingConfirmationService.hpp"

#include "basics/AppLog.hpp"
#include "networking/websockets/TrackingConfirmationRequest.hpp"
#include "networking/websockets/core/RequestFactory.hpp"

namespace kavri {

KavriTrackingConfirmationService::KavriTrackingConfirmationService(
    std::shared_ptr<RequestSender> sender, std::shared_ptr<KavriSegmentationService> segmentationService,
    std::shared_ptr<KavriCaptureServiceProtocol> captureService,
    std::shared_ptr<KavriTrackingServiceProtocol> trackingService)
    : KavriServiceBase(std::move(sender)),
      segmentationService(std::move(segmentationService)),
      captureService(std::move(captureService)),
      trackingService(std::move(trackingService)) {}

std::string KavriTrackingConfirmationService::name() const {
    return "TrackingConfirmationService";
}

std::vector<Command> KavriTrackingConfirmationService::resultCommands() const {
    return {};
}

std::vector<SessionState> KavriTrackingConfirmationService::launchStates() const {
    return {SessionState::FRONT_TRACKING_CONFIRMATION, SessionState::BACK_TRACKING_CONFIRMATION};
}

void KavriTrackingConfirmationService::start(SessionState state) {
    // Only the focus change and the base start run under the lock; tracker setup happens after it
    // is released.
    lock.syncronize([&] {
        // Frames keep coming while the camera refocuses, so tracking never starves.
        if (captureService) captureService->ignoreFocusCheck();
        KavriServiceBase::start(state);
    });
    activateTracking();
}

void KavriTrackingConfirmationService::activateTracking() {
    SessionState side = SessionState::NONE;
    // Only the two launch states map to a side; any other state returns without sending a
    // confirmation.
    switch (sessionState()) {
        case SessionState::FRONT_TRACKING_CONFIRMATION: side = SessionState::FRONT_SEGMENTATION; break;
        case SessionState::BACK_TRACKING_CONFIRMATION: side = SessionState::BACK_SEGMENTATION; break;
        default: return;
    }
    auto reference = segmentationService->documentImage(side);
    // A missing reference, picture or corner set ends silently: unlike the branch below, no
    // confirmation is sent.
    if (!reference || !reference->image || !reference->corners) return;

    // A reference without a picture size, or a missing tracking service, cannot hold a tracker:
    // the server hears so instead of waiting for a confirmation that never comes.
    const auto corners = reference->cornersInFrame();
    if (!corners || !trackingService) {
        AppLog::warn(name(), "Tracking cannot be set up for this image");
        sendConfirmation(false);
        return;
    }
    // Capturing shared_from_this keeps the service alive until the tracker calls back; it requires
    // the service to be owned by a shared_ptr, otherwise it throws std::bad_weak_ptr.
    trackingService->startTracking(reference->image, *corners,
                                   [self = shared_from_this()](bool success) { self->sendConfirmation(success); });
}

void KavriTrackingConfirmationService::sendConfirmation(bool confirmed) {
    AppLog::info(name(), std::string("Sending confirmation request ") + (confirmed ? "true" : "false"));
    // sessionState() is read when the confirmation is built, not when tracking was set up.
    sender->send(std::make_shared<TrackingConfirmationRequest>(
        RequestFactory::nextRequestID(), RequestFactory::sessionKey(), sessionState(), confirmed));
}

}  // namespace kavri
