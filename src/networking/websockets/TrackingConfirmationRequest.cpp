/*
 * Builds the TRACKING_CONFIRMATION request, whose payload packs one boolean under "confirmed"; the
 * caller supplies the session state it is sent in.
 */
#include "networking/websockets/TrackingConfirmationRequest.hpp"

#include "networking/websockets/core/MessagePackEncoder.hpp"

namespace kavri {

TrackingConfirmationRequestPayload::TrackingConfirmationRequestPayload(bool confirmed) : confirmed(confirmed) {}

// Packs a one-entry map such as {"confirmed": true}, which becomes the request's data.
Bytes TrackingConfirmationRequestPayload::packed() const {
    MessagePackEncoder encoder;
    encoder.add(FIELD_CONFIRMED, confirmed);
    return encoder.pack();
}

TrackingConfirmationRequest::TrackingConfirmationRequest(int64_t identifier, std::string token, SessionState state,
                                                         bool confirmed)
    : WebSocketRequest(identifier, Command::TRACKING_CONFIRMATION, std::move(token),
                       std::make_shared<TrackingConfirmationRequestPayload>(confirmed), state) {}

}  // namespace kavri
