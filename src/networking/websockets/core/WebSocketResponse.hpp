#pragma once

#include <memory>
#include <span>
#include <type_traits>
#include <vector>

#include "networking/websockets/core/AbstractWebSocketMessage.hpp"
#include "networking/websockets/core/DecodedFrame.hpp"
#include "networking/websockets/core/EmptyPayload.hpp"
#include "networking/websockets/core/KeyMappable.hpp"
#include "networking/websockets/core/Mappable.hpp"
#include "networking/websockets/core/MessagePackEncoder.hpp"
#include "networking/websockets/core/SessionState.hpp"
#include "networking/websockets/data/ConfirmMessage.hpp"
#include "networking/websockets/data/Message.hpp"

namespace kavri {

/// A reply of the server read into a payload of type `Payload`, with the state the session moves
/// to next and the feedback and confirmation messages the user must see first.
///
/// Reading never fails: bytes that do not decode into a map, missing keys and values of another
/// kind all leave the defaults (id 0, command NONE, the framework's own version, empty token,
/// next state NONE, no messages, the payload's own defaults). The payload object always exists.
template <class Payload>
class WebSocketResponse : public AbstractWebSocketMessage<Payload> {
    static_assert(std::is_base_of_v<Mappable, Payload>, "a reply's payload fills itself from a decoded map");

public:
    static constexpr std::string_view FIELD_NEXT_STATE = "next_state";
    static constexpr std::string_view FIELD_FEEDBACK_MESSAGES = "feedbackMessages";
    static constexpr std::string_view FIELD_CONFIRM_MESSAGES = "confirmMessages";

    /// Reads one reply frame into `data`, a payload holding its defaults.
    WebSocketResponse(const DecodedFrame& packed, std::shared_ptr<Payload> data)
        : AbstractWebSocketMessage<Payload>(std::move(data)) {
        const auto& object = packed.object();
        if (!object) return;
        kavri::map(this->id, *object, this->FIELD_ID);
        kavri::map(this->command, *object, this->FIELD_COMMAND);
        kavri::map(this->token, *object, this->FIELD_TOKEN);
        kavri::map(this->version, *object, this->FIELD_VERSION);
        kavri::map(nextState, *object, FIELD_NEXT_STATE);
        kavri::map(feedbackMessages, *object, FIELD_FEEDBACK_MESSAGES);
        kavri::map(confirmMessages, *object, FIELD_CONFIRM_MESSAGES);
        if (auto payloadMap = object->getObject(this->FIELD_DATA)) {
            dataMapReceived_ = true;
            if (this->data) this->data->map(*payloadMap);
        }
    }

    bool hasUserMessages() const { return hasUserFeedbackMessages() || hasUserConfirmMessages(); }
    bool hasUserFeedbackMessages() const { return !feedbackMessages.empty(); }
    bool hasUserConfirmMessages() const { return !confirmMessages.empty(); }
    void clearUserMessages() {
        feedbackMessages.clear();
        confirmMessages.clear();
    }

    /// Whether the reply carried a "data" map; a reply without one leaves the payload at its
    /// defaults, which a reader can tell apart from a sent default this way.
    bool hasDataMap() const { return dataMapReceived_; }

    /// The reply re-packed for a later replay: "id", "command", "version", "token", "next_state",
    /// "data" in this order. The message lists are never written; "data" is the payload's packed
    /// map when it packs itself, else an empty map.
    Bytes packed() const override {
        MessagePackEncoder encoder;
        encoder.add(this->FIELD_ID, this->id)
            .add(this->FIELD_COMMAND, rawValue(this->command))
            .add(this->FIELD_VERSION, this->version)
            .add(this->FIELD_TOKEN, this->token)
            .add(FIELD_NEXT_STATE, rawValue(nextState));
        if constexpr (std::is_base_of_v<Packable, Payload>) {
            if (this->data) return encoder.add(this->FIELD_DATA, static_cast<const Packable&>(*this->data)).pack();
        }
        return encoder.add(this->FIELD_DATA, EmptyPayload()).pack();
    }

    SessionState nextState = SessionState::NONE;
    std::vector<std::shared_ptr<Message>> feedbackMessages;
    std::vector<std::shared_ptr<ConfirmMessage>> confirmMessages;

private:
    bool dataMapReceived_ = false;
};

}  // namespace kavri
