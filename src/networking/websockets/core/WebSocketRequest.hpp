#pragma once

#include <type_traits>

#include "networking/websockets/core/AbstractWebSocketMessage.hpp"
#include "networking/websockets/core/EmptyPayload.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"
#include "networking/websockets/core/SessionState.hpp"

namespace kavri {

/// A request to the server, sent in the session state `state`.
///
/// Wire form, in this order: "id", "command", "version", "token", "state" and, only for a payload
/// class other than EmptyPayload, "data" with the payload as a nested map (an empty map when the
/// request holds no payload object). Requests over EmptyPayload are five-entry maps without "data".
template <class Payload>
class WebSocketRequest : public AbstractWebSocketMessage<Payload> {
    static_assert(std::is_base_of_v<Packable, Payload>, "a request's payload packs itself");

public:
    static constexpr std::string_view FIELD_STATE = "state";

    WebSocketRequest(int64_t identifier, Command command, std::string token, std::shared_ptr<Payload> data,
                     SessionState state)
        : AbstractWebSocketMessage<Payload>(identifier, command, std::move(token), std::move(data)), state(state) {}

    Bytes packed() const override {
        MessagePackEncoder encoder;
        encoder.add(this->FIELD_ID, this->id)
            .add(this->FIELD_COMMAND, rawValue(this->command))
            .add(this->FIELD_VERSION, this->version)
            .add(this->FIELD_TOKEN, this->token)
            .add(FIELD_STATE, rawValue(state));
        if constexpr (!std::is_same_v<Payload, EmptyPayload>) {
            if (this->data) {
                encoder.add(this->FIELD_DATA, static_cast<const Packable&>(*this->data));
            } else {
                encoder.add(this->FIELD_DATA, EmptyPayload());
            }
        }
        return encoder.pack();
    }

    SessionState state;
};

}  // namespace kavri
