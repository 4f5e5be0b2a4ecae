#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "networking/websockets/core/Command.hpp"
#include "networking/websockets/core/Packable.hpp"
#include "networking/websockets/core/Sendable.hpp"
#include "networking/websockets/core/Version.hpp"

namespace kavri {

/// What every message on the WebSocket channel has: id, command, protocol version, token (the
/// session key) and a payload of type `Payload`. Requests and replies define the wire layout.
///
/// A message is built and packed by one thread; once handed to the WebSocket client it is only
/// read.
template <class Payload>
class AbstractWebSocketMessage : public Sendable, public Packable {
public:
    static constexpr std::string_view FIELD_ID = "id";
    static constexpr std::string_view FIELD_COMMAND = "command";
    static constexpr std::string_view FIELD_VERSION = "version";
    static constexpr std::string_view FIELD_TOKEN = "token";
    static constexpr std::string_view FIELD_DATA = "data";

    AbstractWebSocketMessage(int64_t identifier, Command command, std::string token, std::shared_ptr<Payload> data)
        : id(identifier), command(command), token(std::move(token)), data(std::move(data)) {}
    explicit AbstractWebSocketMessage(std::shared_ptr<Payload> data) : data(std::move(data)) {}

    int64_t identifier() const override { return id; }
    std::string content() const override { return std::string(rawValue(command)); }
    Bytes packedBytes() const override { return packed(); }

    int64_t id = 0;
    Command command = Command::NONE;
    std::string version{Version::LIB_VERSION};
    std::string token;
    std::shared_ptr<Payload> data;
};

}  // namespace kavri
